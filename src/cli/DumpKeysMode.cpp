#include "cli/DumpKeysMode.h"

#include "keys/KeyHelp.h"
#include "keys/KeyMap.h"

namespace vantora::DumpKeysMode {

int dumpKeys(std::ostream& out) {
    for (const std::string& line : KeyMap::dump()) out << line << '\n';
    out.flush();
    return 0;
}

int dumpHelp(std::ostream& out) {
    out << KeyHelp::text() << '\n';
    out.flush();
    return 0;
}

}  // namespace vantora::DumpKeysMode
