#include "support/ProgramRun.h"

#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace vantora::testing {

ProgramRun runProgram(const std::string& program, const std::string& arguments, const std::string& prefix) {
    const std::string commandLine = prefix + " '" + program + "' " + arguments;
    ProgramRun run;
    FILE* pipe = ::popen(commandLine.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer{};
    for (std::size_t read; (read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
        run.output.append(buffer.data(), read);
    }
    const int status = ::pclose(pipe);
    if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    return run;
}

}  // namespace vantora::testing
