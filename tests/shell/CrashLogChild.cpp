// A run of the program reduced to its crash notice: it starts the crash log
// in the given support folder and then ends in the way it is told.
#include "shell/CrashLog.h"
#include "base/Paths.h"

#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <unistd.h>

namespace vantora::crashchild {

[[gnu::noinline]] void throwRuntimeError() { throw std::runtime_error("the child gave up \xFF"); }
[[gnu::noinline]] void throwNumber() { throw 42; }

}  // namespace vantora::crashchild

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    vantora::Paths::setDataDirOverride(argv[1]);
    vantora::CrashLog::begin(vantora::Words::current());
    const std::string_view mode = argv[2];
    if (mode == "runtime-error") vantora::crashchild::throwRuntimeError();
    if (mode == "number") vantora::crashchild::throwNumber();
    if (mode == "wait") {
        std::puts("ready");
        std::fflush(stdout);
        for (;;) ::pause();
    }
    vantora::CrashLog::end();
    return 0;
}
