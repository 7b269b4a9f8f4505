#pragma once

#include <string>

namespace vantora::testing {

struct ProgramRun {
    std::string output;
    int exitStatus = -1;
};

// Runs a program with the given argument text (already quoted for the shell)
// and collects what it prints on standard output and its exit status. The
// prefix goes before the program on the shell's command line, to set or
// unset its environment ("NAME=value", "env -u NAME").
ProgramRun runProgram(const std::string& program, const std::string& arguments, const std::string& prefix = {});

}  // namespace vantora::testing
