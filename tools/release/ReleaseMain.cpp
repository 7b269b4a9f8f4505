// vantora-release: the publisher's release tool.
//
//   vantora-release make-key KEYFILE
//       Makes a new Ed25519 key; the file (mode 0600) holds the private seed.
//       Prints the public key to put in the build settings.
//   vantora-release public-key KEYFILE
//   vantora-release pack --bundle DIR --version V --url URL --key KEYFILE --out DIR
//                        [--notes TEXT] [--min-os V]
//       Checks that the bundle's program is version V, signs the bundle's
//       file listing, packs the bundle into a ZIP named after the address and
//       writes the signed feed (named by C::feedFileName), after checking both
//       as a client of this build would.
//
// The key file must belong to the user and be readable by no one else.
#include "release/KeyFile.h"
#include "release/PackOptions.h"
#include "release/Release.h"

#include "update/Crypto.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

int usage(const std::string& problem = {}) {
    if (!problem.empty()) std::fprintf(stderr, "vantora-release: %s\n", problem.c_str());
    std::fputs("usage: vantora-release make-key KEYFILE | public-key KEYFILE |\n"
               "       pack --bundle DIR --version V --url URL --key KEYFILE --out DIR [--notes TEXT] [--min-os V]\n",
               stderr);
    return 2;
}

int fail(const std::string& problem) {
    std::fprintf(stderr, "vantora-release: %s\n", problem.c_str());
    return 1;
}

int printPublicKey(const std::string& keyFile) {
    const auto seed = vantora::Release::readKeyFile(keyFile);
    if (!seed) return fail(seed.error());
    std::printf("%s\n", vantora::AppUpdate::publicKeyB64ForSeed(*seed).c_str());
    return 0;
}

int pack(const std::vector<std::string>& arguments) {
    const auto options = vantora::Release::readPackOptions(arguments);
    if (!options) return usage(options.error());
    const auto seed = vantora::Release::readKeyFile(options->keyFile);
    if (!seed) return fail(seed.error());
    std::string problem;
    const auto made = vantora::Release::makeRelease(options->request, *seed, problem);
    if (!made) return fail(problem);
    std::printf("%s\n%s\n", made->archive.c_str(), made->feed.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 2 && arguments[0] == "make-key") {
        if (!vantora::Release::writeNewKeyFile(arguments[1])) {
            return fail("could not create " + arguments[1] + " (it must not exist yet)");
        }
        return printPublicKey(arguments[1]);
    }
    if (arguments.size() == 2 && arguments[0] == "public-key") return printPublicKey(arguments[1]);
    if (arguments.empty() || arguments[0] != "pack") return usage();
    return pack({arguments.begin() + 1, arguments.end()});
}
