#pragma once

#include <fstream>
#include <string>

extern "C" const char* __lsan_default_suppressions();

namespace vantora::testing {

// LSAN_OPTIONS for a sanitized program a test starts, so that it passes over
// the same library leaks as the test itself; the list is written to path.
inline std::string knownLeaksOptions(const std::string& path) {
    std::ofstream(path) << __lsan_default_suppressions();
    return "print_suppressions=0:suppressions=" + path;
}

}  // namespace vantora::testing
