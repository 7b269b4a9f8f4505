#include "cli/CommandLineHelp.h"

#include "base/Identity.h"
#include "base/Words.h"

namespace vantora::CommandLineHelp {

int printUsage(std::ostream& out) {
    out << "Usage: vantora [OPTION]\n"
           "\n"
           << C::appName << " is an audio guide to the US states. Without an option it opens its window.\n"
           "An option may stand anywhere among the arguments; when several are given, the first of this list\n"
           "decides. Any other argument is ignored.\n"
           "\n"
           "  --selftest              check the program's own parts without opening a window, one line a check;\n"
           "                          exits 0 when every check passed, 1 when one failed\n"
           "  --dump-keys             print every key binding, one a line; exits 0\n"
           "  --dump-help             print the keys help as one line; exits 0\n"
           "  --check-updates         ask the update feed for a newer version and print its verified answer;\n"
           "                          exits 0 when the feed gave a signed manifest, 1 when not\n"
           "  --verify-manifest FILE  check the signature and version of the update manifest in FILE;\n"
           "                          exits 0 when it verifies and is offered only to older versions, 1 when\n"
           "                          not, 2 when FILE cannot be read\n"
           "  --probe-speech          check, silently, that speech-dispatcher speaks a line given straight\n"
           "                          after a stop; exits 0 when it does, 1 when not\n"
           "  --help                  print this help; exits 0\n"
           "  --version               print the version; exits 0\n"
           "\n"
           "Without an option the program exits 0 when its window is closed, and 1 when there is no desktop\n"
           "session to show it in.\n"
           "\n"
           "Environment:\n"
           "  "
        << Words::environmentVariable
        << "=mac  speak of a Mac keyboard, the Mac voice and VoiceOver; linux, the default, speaks\n"
           "                     of a PC keyboard, the system voice and Orca\n";
    return 0;
}

int printVersion(std::ostream& out) {
    out << C::appName << " " << C::appVersion << "\n";
    return 0;
}

}  // namespace vantora::CommandLineHelp
