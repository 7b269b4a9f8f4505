#include "app/WindowModuleLoader.h"
#include "base/Identity.h"
#include "base/Words.h"
#include "cli/CommandLineHelp.h"
#include "cli/DumpKeysMode.h"
#include "cli/SelfTestMode.h"
#include "cli/UpdateModes.h"
#include "shell/NoDisplay.h"
#include "shell/ShellTexts.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool hasOption(const std::vector<std::string>& arguments, std::string_view option) {
    return std::find(arguments.begin(), arguments.end(), option) != arguments.end();
}

// The window module, or nothing after saying why on standard error.
std::optional<vantora::WindowModuleLoader::Entries> windowModule() {
    auto opened = vantora::WindowModuleLoader::open(vantora::WindowModuleLoader::besideProgram());
    if (!opened) {
        std::cerr << opened.error() << std::endl;
        return std::nullopt;
    }
    return *opened;
}

// The windowed program lives in the window module, so that the modes above
// never load the window's or the audio output's libraries.
int runWindow(int argc, char** argv) {
    if (const auto status = vantora::NoDisplay::refuseWithout(argc, argv)) return *status;
    // The window's threads allocate little; one shared heap spares the
    // megabyte each of them would otherwise hold in a heap of its own.
    mallopt(M_ARENA_MAX, 1);
    const auto module = windowModule();
    if (!module) return vantora::NoDisplay::refuseToStart(argc, argv, vantora::ShellTexts::windowModuleUnusable());
    return module->runWindow(argc, argv);
}

}  // namespace

// The command-line modes are looked for anywhere among the arguments; the
// first test that matches, in this order, decides.
int main(int argc, char** argv) {
    // Qt exposes the program to screen readers only if accessibility is on
    // when the application object is made; a screen reader started later
    // must still find it.
    setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    using vantora::Words;
    Words::choose(Words::fromEnvironment(std::getenv(Words::environmentVariable.data()), std::cerr));
    const Words& words = Words::current();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (hasOption(arguments, "--selftest")) return vantora::SelfTestMode::selfTest(argc, argv);
    if (hasOption(arguments, "--dump-keys")) return vantora::DumpKeysMode::dumpKeys(std::cout, words);
    if (hasOption(arguments, "--dump-help")) return vantora::DumpKeysMode::dumpHelp(std::cout, words);
    if (hasOption(arguments, "--check-updates")) return vantora::UpdateModes::checkUpdates(words);
    if (const auto manifest = vantora::UpdateModes::manifestPath(arguments)) return vantora::UpdateModes::verifyManifest(*manifest);
    if (hasOption(arguments, "--probe-speech")) {
        const auto module = windowModule();
        return module ? module->probeSpeech(argc, argv) : 1;
    }
    // The trial run of a new copy also opens its window module.
    if (hasOption(arguments, "--trial-run")) return windowModule() ? vantora::UpdateModes::trialRun() : 1;
    if (hasOption(arguments, "--help")) return vantora::CommandLineHelp::printUsage(std::cout);
    if (hasOption(arguments, "--version")) return vantora::CommandLineHelp::printVersion(std::cout);
    return runWindow(argc, argv);
}
