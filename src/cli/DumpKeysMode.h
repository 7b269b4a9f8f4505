#pragma once

#include "base/Words.h"

#include <ostream>

namespace vantora::DumpKeysMode {

// Prints every bound key, one per line: the spoken chord, a tab, what it runs.
int dumpKeys(std::ostream& out, const Words& words);

// Prints the keys help as one line.
int dumpHelp(std::ostream& out, const Words& words);

}  // namespace vantora::DumpKeysMode
