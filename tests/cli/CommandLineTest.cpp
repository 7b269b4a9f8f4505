#include "PrivateSpeechDispatcher.h"
#include "base/Identity.h"
#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"
#include "support/sanitizer/KnownLibraryLeaks.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>


namespace vantora {
namespace {

testing::ProgramRun run(const std::string& arguments, const std::string& prefix = {}) {
    return testing::runProgram(VANTORA_PROGRAM, arguments, prefix);
}

TEST(CommandLine, VerifyManifestReportsAnUnreadableFile) {
    const auto result = run("--verify-manifest /nonexistent/feed.json");
    EXPECT_EQ(result.output, "FAILED: could not read /nonexistent/feed.json\n");
    EXPECT_EQ(result.exitStatus, 2);
}

TEST(CommandLine, VerifyManifestRefusesAnUnsignedFile) {
    testing::ScratchFolder scratch;
    const std::string path = scratch.path() + "/feed.json";
    std::ofstream(path) << R"({"manifest":{"version":"9.9.9"},"signature":"AAAA"})";
    const auto result = run("--verify-manifest '" + path + "'");
    EXPECT_TRUE(result.output.starts_with("  signature verifies with the baked in keys : false\n")) << result.output;
    EXPECT_NE(result.output.find("\n  a client on 0.0.0 is offered it           : false  ("), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("\n  a client on 2.1.0 is not              : "), std::string::npos) << result.output;
    EXPECT_EQ(result.exitStatus, 1);
}

TEST(CommandLine, HelpNamesEveryOptionItsExitStatusAndTheWordsVariable) {
    const auto result = run("--help");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(result.output.starts_with("Usage: vantora [OPTION]\n")) << result.output;
    for (const char* named : {"--selftest", "--dump-keys", "--dump-help", "--check-updates", "--verify-manifest FILE",
                              "--probe-speech", "--help", "--version", "VANTORA_WORDS=mac", "exits 0", "1 when not",
                              "2 when FILE cannot be read"}) {
        EXPECT_NE(result.output.find(named), std::string::npos) << named << " is missing from:\n" << result.output;
    }
}

TEST(CommandLine, VersionPrintsTheBuildsVersion) {
    const auto result = run("--version");
    EXPECT_EQ(result.output, "Vantora " + std::string(C::appVersion) + "\n");
    EXPECT_EQ(result.exitStatus, 0);
}

// The older options come first and --help before --version; an unknown
// argument, or --verify-manifest with no path, changes nothing.
TEST(CommandLine, HelpAndVersionYieldToTheOlderOptions) {
    const std::pair<std::string, std::string> sameAs[] = {
        {"--version --dump-help", "--dump-help"},
        {"--help --dump-keys", "--dump-keys"},
        {"--help --verify-manifest /nonexistent/feed.json", "--verify-manifest /nonexistent/feed.json"},
        {"--version --help", "--help"},
        {"--whatever --version", "--version"},
        {"--version --verify-manifest", "--version"},
    };
    for (const auto& [arguments, decidingOption] : sameAs) {
        const auto result = run(arguments);
        const auto expected = run(decidingOption);
        EXPECT_EQ(result.output, expected.output) << arguments;
        EXPECT_EQ(result.exitStatus, expected.exitStatus) << arguments;
    }
}

// Without a display Qt would abort; the program says why and exits 1, on
// standard error only.
TEST(CommandLine, WithoutADisplayTheProgramSaysSoAndExitsOne) {
    // libspeechd leaks the reason it could not reach the service; a sanitized
    // program passes over it as the tests do.
    testing::ScratchFolder scratch;
    const std::string noService = "LSAN_OPTIONS='" + testing::knownLeaksOptions(scratch.file("known-leaks.txt")) +
                                  "' SPEECHD_ADDRESS=unix_socket:/nonexistent/speechd.sock";
    for (const std::string& environment :
         {"env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + noService,
          "env DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM= " + noService}) {
        const auto errors = testing::runProgram(VANTORA_PROGRAM, "2>&1 >/dev/null", environment);
        EXPECT_EQ(errors.output, "Vantora needs a desktop session: no display was found.\n") << environment;
        EXPECT_EQ(errors.exitStatus, 1) << environment;
        const auto output = testing::runProgram(VANTORA_PROGRAM, "2>/dev/null", environment);
        EXPECT_EQ(output.output, "") << environment;
    }
}

// A platform chosen for Qt (here one that needs no display) is Qt's to open.
TEST(CommandLine, AChosenPlatformStartsTheProgramWithoutADisplay) {
    testing::ScratchFolder home;
    const std::string user = "env -u DISPLAY -u WAYLAND_DISPLAY HOME='" + home.path() + "' XDG_RUNTIME_DIR='" +
                             home.path() + "' XDG_CONFIG_HOME='" + home.path() + "/config' XDG_DATA_HOME='" +
                             home.path() + "/data' SPEECHD_ADDRESS=unix_socket:/nonexistent/speechd.sock ";
    for (const std::string& platform : {std::string("QT_QPA_PLATFORM=offscreen timeout 6"),
                                        std::string("timeout 6 '" VANTORA_PROGRAM "' -platform offscreen #")}) {
        const auto errors = testing::runProgram(VANTORA_PROGRAM, "2>&1 >/dev/null", user + platform);
        EXPECT_EQ(errors.output.find("needs a desktop session"), std::string::npos) << platform << errors.output;
        EXPECT_NE(errors.exitStatus, 1) << platform << errors.output;
    }
}

TEST(CommandLine, WithoutADisplayTheSpeechServiceSaysSo) {
    testing::PrivateSpeechDispatcher speechd;
    ASSERT_TRUE(speechd.started()) << speechd.problem();
    const auto result =
        testing::runProgram(VANTORA_PROGRAM, "2>/dev/null", "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM");
    EXPECT_EQ(result.exitStatus, 1);
    const auto said = speechd.saidTexts();
    EXPECT_NE(std::find(said.begin(), said.end(), "Vantora needs a desktop session: no display was found."), said.end())
        << said.size() << " lines said";
}

// The dynamic loader names every library it loads. No command-line mode loads
// the window's libraries (Qt Widgets and Gui, X11 and xcb, the window module),
// the audio output's (OpenAL, eSpeak NG), FFmpeg's or the unpacker's (libzip);
// only the self-test, which decodes the shipped sounds, opens the light
// decoder, and only the update check opens libcurl, with the TLS library it
// brings, when it fetches.
TEST(CommandLine, ModesWithoutSoundLoadNoDecodingLibrary) {
    const std::vector<std::string> unwanted{"libQt6Widgets", "libQt6Gui",   "libxcb",      "libX11",
                                            "vantora-window", "libopenal",  "libespeak-ng", "libavformat",
                                            "libavcodec",     "libswresample", "vantora-ffmpeg", "libzip"};
    const std::vector<std::string> network{"libcurl", "libcrypto"};
    const std::string noService = "LD_DEBUG=files SPEECHD_ADDRESS=unix_socket:/nonexistent/speechd.sock timeout 60";
    const struct {
        std::string arguments;
        bool decodes;
        bool fetches;
    } modes[] = {
        {"--dump-keys", false, false},
        {"--dump-help", false, false},
        {"--check-updates", false, true},
        {"--verify-manifest /nonexistent/feed.json", false, false},
        {"--selftest", true, false},
    };
    for (const auto& mode : modes) {
        const auto result = run(mode.arguments + " 2>&1 >/dev/null", noService);
        ASSERT_NE(result.output.find("file=libQt6Core.so"), std::string::npos) << mode.arguments << ": no loader report";
        const bool decoderOpened = result.output.find("vantora-aac.so [0];  dynamically loaded") != std::string::npos;
        EXPECT_EQ(decoderOpened, mode.decodes) << mode.arguments;
        const bool curlOpened = result.output.find("libcurl.so.4 [0];  dynamically loaded") != std::string::npos;
        EXPECT_EQ(curlOpened, mode.fetches) << mode.arguments;
        for (const std::string& library : unwanted) {
            EXPECT_EQ(result.output.find(library), std::string::npos) << mode.arguments << " loads " << library;
        }
        if (mode.fetches) continue;
        for (const std::string& library : network) {
            EXPECT_EQ(result.output.find(library), std::string::npos) << mode.arguments << " loads " << library;
        }
    }
}

// A copy whose window module is missing, is not one, or is unloadable says
// why it cannot start instead of crashing, and its trial run fails.
TEST(CommandLine, AnUnusableWindowModuleIsRefusedInWords) {
    testing::PrivateSpeechDispatcher speechd;
    ASSERT_TRUE(speechd.started()) << speechd.problem();
    const std::string sentence = "Vantora could not start: its window library is missing or damaged.";
    const struct {
        const char* name;
        std::function<void(const std::string& module)> make;
    } modules[] = {
        {"missing", [](const std::string&) {}},
        {"empty", [](const std::string& module) { std::ofstream{module}; }},
        {"another library", [](const std::string& module) { std::filesystem::copy_file(VANTORA_DECODER_PLUGIN, module); }},
    };
    for (const auto& module : modules) {
        testing::ScratchFolder scratch;
        const std::string program = scratch.file("vantora");
        std::filesystem::copy_file(VANTORA_PROGRAM, program);
        module.make(scratch.file("vantora-window.so"));
        const auto started = testing::runProgram(program, "2>&1 >/dev/null", "env DISPLAY=:99 timeout 60");
        EXPECT_EQ(started.exitStatus, 1) << module.name;
        EXPECT_TRUE(started.output.ends_with(sentence + "\n")) << module.name << ": " << started.output;
        const auto trial = testing::runProgram(program, "--trial-run 2>/dev/null", "timeout 60");
        EXPECT_EQ(trial.output, "") << module.name;
        EXPECT_EQ(trial.exitStatus, 1) << module.name;
    }
    const auto said = speechd.saidTexts();
    EXPECT_EQ(std::count(said.begin(), said.end(), sentence), std::ssize(modules)) << said.size() << " lines said";
}

}  // namespace
}  // namespace vantora
