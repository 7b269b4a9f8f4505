#include "cli/DumpKeysMode.h"

#include "keys/KeyHelp.h"
#include "keys/KeyMap.h"

namespace vantora::DumpKeysMode {

int dumpKeys(std::ostream& out, const Words& words) {
    for (const std::string& line : KeyMap::dump(words)) out << line << '\n';
    out.flush();
    return 0;
}

int dumpHelp(std::ostream& out, const Words& words) {
    out << KeyHelp::text(words) << '\n';
    out.flush();
    return 0;
}

}  // namespace vantora::DumpKeysMode
