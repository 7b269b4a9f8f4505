#include "cli/SelfTestMode.h"

#include "base/Paths.h"
#include "cli/SelfTestChecks.h"
#include "cli/SpeechServiceCheck.h"

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace vantora::SelfTestMode {
namespace {

// How long the speech service has to answer.
constexpr double speechSeconds = 8;

std::string makeScratchFolder() {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = Paths::join(temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp",
                                      "vantora-selftest-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

struct Check {
    const char* name;
    std::function<SelfTest::Outcome()> run;
};

}  // namespace

int selfTest(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::string scratch = makeScratchFolder();
    if (scratch.empty()) {
        std::cout << "FAIL  scratch folder: could not be made\n0 passed, 1 failed\n";
        return 1;
    }
    Paths::setDataDirOverride(scratch);
    const auto entries = StateData::load();
    const std::vector<Check> checks{
        {"entries file", [&] { return SelfTest::entriesFile(entries); }},
        {"navigator walk", [&] { return SelfTest::navigatorWalk(entries, scratch); }},
        {"settings file", [&] { return SelfTest::settingsFile(scratch); }},
        {"keys and menus", [] { return SelfTest::keyTables(); }},
        {"sounds", [] { return SelfTest::shippedSounds(); }},
        {"update signatures", [&] { return SelfTest::updateSignatures(scratch); }},
        {"bundle listing", [] { return SelfTest::bundleListing(); }},
        {"speech service", [] { return SelfTest::speechService(speechSeconds); }},
    };
    int passed = 0;
    int failed = 0;
    for (const Check& check : checks) {
        const SelfTest::Outcome outcome = check.run();
        ++(outcome.passed ? passed : failed);
        std::cout << (outcome.passed ? "pass  " : "FAIL  ") << check.name << ": " << outcome.detail << "\n" << std::flush;
    }
    std::cout << passed << " passed, " << failed << " failed\n";
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return failed == 0 ? 0 : 1;
}

}  // namespace vantora::SelfTestMode
