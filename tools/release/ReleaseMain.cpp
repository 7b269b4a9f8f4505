// vantora-release: the publisher's release tool.
//
//   vantora-release make-key KEYFILE
//       Makes a new Ed25519 key; the file (mode 0600) holds the private seed.
//       Prints the public key to put in the build settings.
//   vantora-release public-key KEYFILE
//   vantora-release pack --bundle DIR --version V --url URL --key KEYFILE --out DIR
//                        [--notes TEXT] [--min-os V]
//       Signs the bundle's file listing, packs the bundle into a ZIP named
//       after the address, and writes the signed feed (named by C::feedFileName).
#include "release/Release.h"

#include "update/Crypto.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fputs("usage: vantora-release make-key KEYFILE | public-key KEYFILE |\n"
               "       pack --bundle DIR --version V --url URL --key KEYFILE --out DIR [--notes TEXT] [--min-os V]\n",
               stderr);
    return 2;
}

int printPublicKey(const std::string& keyFile) {
    const auto seed = vantora::Release::readKeyFile(keyFile);
    if (!seed) {
        std::fprintf(stderr, "vantora-release: %s does not hold a key\n", keyFile.c_str());
        return 1;
    }
    std::printf("%s\n", vantora::AppUpdate::publicKeyB64ForSeed(*seed).c_str());
    return 0;
}

int pack(const std::map<std::string, std::string>& options) {
    for (const char* required : {"--bundle", "--version", "--url", "--key", "--out"}) {
        if (!options.contains(required)) return usage();
    }
    const auto seed = vantora::Release::readKeyFile(options.at("--key"));
    if (!seed) {
        std::fprintf(stderr, "vantora-release: %s does not hold a key\n", options.at("--key").c_str());
        return 1;
    }
    vantora::Release::Request request{options.at("--bundle"), options.at("--version"), options.at("--url"),
                                      options.contains("--notes") ? options.at("--notes") : "", std::nullopt,
                                      options.at("--out")};
    if (options.contains("--min-os")) request.minOS = options.at("--min-os");
    std::string problem;
    const auto made = vantora::Release::makeRelease(request, *seed, problem);
    if (!made) {
        std::fprintf(stderr, "vantora-release: %s\n", problem.c_str());
        return 1;
    }
    std::printf("%s\n%s\n", made->archive.c_str(), made->feed.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 2 && arguments[0] == "make-key") {
        if (!vantora::Release::writeNewKeyFile(arguments[1])) {
            std::fprintf(stderr, "vantora-release: could not create %s (it must not exist yet)\n", arguments[1].c_str());
            return 1;
        }
        return printPublicKey(arguments[1]);
    }
    if (arguments.size() == 2 && arguments[0] == "public-key") return printPublicKey(arguments[1]);
    if (arguments.empty() || arguments[0] != "pack" || arguments.size() % 2 == 0) return usage();
    std::map<std::string, std::string> options;
    for (std::size_t i = 1; i + 1 < arguments.size(); i += 2) options[arguments[i]] = arguments[i + 1];
    return pack(options);
}
