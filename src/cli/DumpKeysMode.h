#pragma once

#include <ostream>

namespace vantora::DumpKeysMode {

// Prints every bound key, one per line: the spoken chord, a tab, what it runs.
int dumpKeys(std::ostream& out);

// Prints the keys help as one line.
int dumpHelp(std::ostream& out);

}  // namespace vantora::DumpKeysMode
