// vantora --selftest run as a process: on the build tree, on an installed
// copy, and on copies whose resources or speech service are broken.
#include "PrivateSpeechDispatcher.h"
#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"
#include "update/io/BundleSignature.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace vantora {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> checkNames{"entries file", "navigator walk", "settings file", "keys and menus",
                                          "sounds", "update signatures", "bundle listing", "speech service"};

// The decoder of the program's own sounds and the one for custom sounds.
const std::vector<std::string> decoderLibraries{VANTORA_OWN_SOUNDS_DECODER_PLUGIN, VANTORA_DECODER_PLUGIN};

std::string fileName(const std::string& path) { return fs::path(path).filename().string(); }

std::vector<std::string> lines(const std::string& output) {
    std::vector<std::string> all;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);) all.push_back(line);
    return all;
}

// The lines of the checks that failed.
std::vector<std::string> failures(const std::string& output) {
    std::vector<std::string> failed;
    for (const auto& line : lines(output)) {
        if (line.starts_with("FAIL  ")) failed.push_back(line);
    }
    return failed;
}

class SelfTestMode : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(speechd.started()) << speechd.problem(); }

    // Runs the program with its own HOME and TMPDIR inside the scratch folder,
    // so anything it wrote outside its own scratch folder would show there.
    testing::ProgramRun selfTest(const std::string& program, const std::string& environment = "",
                                 const std::string& options = "--selftest") {
        fs::create_directories(home());
        fs::create_directories(temporary());
        return testing::runProgram(program, options,
                                   "env -u XDG_DATA_HOME HOME='" + home() + "' TMPDIR='" + temporary() + "' " +
                                       environment);
    }

    // A bundle folder holding a copy of the built program and of the resources.
    std::string copiedBundle() {
        const std::string bundle = scratch.file("copy/Vantora.app");
        fs::create_directories(bundle);
        fs::copy_file(VANTORA_PROGRAM, bundle + "/vantora");
        for (const auto& library : decoderLibraries) fs::copy_file(library, bundle + "/" + fileName(library));
        fs::copy(VANTORA_RESOURCE_SOURCE_DIR, bundle, fs::copy_options::recursive);
        return bundle;
    }

    void expectLeftNothingBehind() {
        EXPECT_TRUE(fs::is_empty(home()));
        EXPECT_TRUE(fs::is_empty(temporary()));
    }

    std::string home() const { return scratch.file("home"); }
    std::string temporary() const { return scratch.file("tmp"); }

    testing::PrivateSpeechDispatcher speechd;
    testing::ScratchFolder scratch;
};

TEST_F(SelfTestMode, ComesBeforeEveryOtherOptionWhereverTheyStand) {
    const auto run = selfTest(VANTORA_PROGRAM, "",
                              "--dump-keys --dump-help --check-updates --verify-manifest /dev/null --probe-speech "
                              "--selftest");
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(lines(run.output).size(), checkNames.size() + 1) << run.output;
    EXPECT_TRUE(failures(run.output).empty()) << run.output;
}

TEST_F(SelfTestMode, PassesOnTheBuildTreeWithOneLinePerCheck) {
    const auto run = selfTest(VANTORA_PROGRAM);
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    const auto printed = lines(run.output);
    ASSERT_EQ(printed.size(), checkNames.size() + 1) << run.output;
    for (std::size_t index = 0; index < checkNames.size(); ++index) {
        EXPECT_TRUE(printed[index].starts_with("pass  " + checkNames[index] + ": ")) << printed[index];
    }
    EXPECT_EQ(printed.back(), "8 passed, 0 failed");
    expectLeftNothingBehind();
}

TEST_F(SelfTestMode, FailsNamingTheBrokenPart) {
    struct Case {
        std::string name;
        std::function<void(const std::string& bundle)> breakIt;
        std::vector<std::string> failedLines;  // how each failure line starts
    };
    const auto replace = [](const std::string& path, const std::string& from, const std::string& to) {
        std::string text = testing::ScratchFolder::read(path);
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text.replace(at, from.size(), to);
    };
    const std::vector<Case> cases{
        {"a sound that is not audio",
         [](const std::string& bundle) { std::ofstream(bundle + "/sounds/edge.m4a", std::ios::trunc) << "not audio"; },
         {"FAIL  sounds: edge.m4a does not decode"}},
        {"the own sounds' decoder missing",
         [](const std::string& bundle) { fs::remove(bundle + "/" + fileName(decoderLibraries[0])); },
         {"FAIL  sounds: there is no sound decoder "}},
        {"the custom sounds' decoder missing",
         [](const std::string& bundle) { fs::remove(bundle + "/" + fileName(decoderLibraries[1])); },
         {"FAIL  sounds: there is no sound decoder "}},
        {"a sound that is missing", [](const std::string& bundle) { fs::remove(bundle + "/sounds/menu_move.m4a"); },
         {"FAIL  sounds: there is no sound file menu_move"}},
        {"an entries file cut short", [](const std::string& bundle) { fs::resize_file(bundle + "/states.json", 100); },
         {"FAIL  entries file: ", "FAIL  navigator walk: no entries"}},
        {"an entries file with other words",
         [&](const std::string& bundle) { replace(bundle + "/states.json", "\"Tallahassee\"", "\"Tampa\""); },
         {"FAIL  entries file: it says \""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(scratch.file("copy"));
        const std::string bundle = copiedBundle();
        c.breakIt(bundle);
        const auto run = selfTest(bundle + "/vantora");
        EXPECT_EQ(run.exitStatus, 1);
        const auto failed = failures(run.output);
        ASSERT_EQ(failed.size(), c.failedLines.size()) << run.output;
        for (std::size_t index = 0; index < failed.size(); ++index) {
            EXPECT_TRUE(failed[index].starts_with(c.failedLines[index])) << failed[index];
        }
        EXPECT_EQ(lines(run.output).back(), std::to_string(checkNames.size() - failed.size()) + " passed, " +
                                                std::to_string(failed.size()) + " failed");
        expectLeftNothingBehind();
    }
}

TEST_F(SelfTestMode, ASpeechServiceThatIsMissingOrSilentFailsWithinItsBound) {
    const std::string silent = "FAIL  speech service: speech-dispatcher did not answer within ";
    const auto missing = selfTest(VANTORA_PROGRAM, "SPEECHD_ADDRESS=unix_socket:" + scratch.file("none.sock") +
                                                       " SPEECHD_CMD=/nonexistent/speech-dispatcher");
    EXPECT_EQ(missing.exitStatus, 1);
    ASSERT_EQ(failures(missing.output).size(), 1u) << missing.output;
    EXPECT_TRUE(failures(missing.output)[0].starts_with(silent)) << missing.output;
    EXPECT_TRUE(failures(missing.output)[0].ends_with(" seconds, so the program cannot speak without a screen reader"));
    speechd.pause();
    const auto stopped = selfTest(VANTORA_PROGRAM);
    speechd.resume();
    EXPECT_EQ(stopped.exitStatus, 1);
    ASSERT_EQ(failures(stopped.output).size(), 1u) << stopped.output;
    EXPECT_TRUE(failures(stopped.output)[0].starts_with(silent)) << stopped.output;
}

TEST_F(SelfTestMode, PassesOnAnInstalledCopyAndChecksItsSignedListing) {
    const std::string prefix = scratch.file("Applications");
    ASSERT_EQ(testing::runProgram(VANTORA_CMAKE, "--install '" VANTORA_BUILD_DIR "' --component bundle --prefix '" +
                                                     prefix + "' >/dev/null")
                  .exitStatus,
              0);
    const std::string bundle = prefix + "/Vantora.app";
    const auto installed = selfTest(bundle + "/vantora");
    EXPECT_EQ(installed.exitStatus, 0) << installed.output;
    EXPECT_EQ(lines(installed.output).back(), "8 passed, 0 failed");

    // Signed with a key the program does not trust: the listing check says so.
    ASSERT_TRUE(AppUpdate::BundleSignature::sign(bundle, std::string(32, '\x07')));
    const auto untrusted = selfTest(bundle + "/vantora");
    EXPECT_EQ(untrusted.exitStatus, 1);
    EXPECT_EQ(failures(untrusted.output),
              std::vector<std::string>{"FAIL  bundle listing: the signed listing of " + bundle +
                                       " does not match it, or no built-in key signed it"});
    expectLeftNothingBehind();
}

}  // namespace
}  // namespace vantora
