#include "keys/KeyHelp.h"
#include "keys/KeyMap.h"

#include "support/ProgramRun.h"

#include <gtest/gtest.h>

namespace vantora {
namespace {

testing::ProgramRun runProgram(const std::string& arguments, const std::string& environment = "env -u VANTORA_WORDS") {
    return testing::runProgram(VANTORA_PROGRAM, arguments, environment);
}

std::string dumpText(const Words& words) {
    std::string text;
    for (const std::string& line : KeyMap::dump(words)) text += line + "\n";
    return text;
}

// How the program is started, and the words it must then print in.
struct ProfileRun {
    const char* environment;
    Words::Profile profile;
};
constexpr ProfileRun profileRuns[] = {
    {"VANTORA_WORDS=mac", Words::Profile::mac},
    {"VANTORA_WORDS=linux", Words::Profile::linuxDesktop},
    {"env -u VANTORA_WORDS", Words::Profile::linuxDesktop},
};

TEST(DumpKeysMode, PrintsEveryChordAndItsCommandOnALineInTheChosenWords) {
    for (const ProfileRun& chosen : profileRuns) {
        const testing::ProgramRun run = runProgram("--dump-keys", chosen.environment);
        EXPECT_EQ(run.exitStatus, 0) << chosen.environment;
        EXPECT_EQ(run.output, dumpText(Words::of(chosen.profile))) << chosen.environment;
        EXPECT_NE(run.output.find("F7\tswitchVoice\n"), std::string::npos) << chosen.environment;
    }
}

TEST(DumpKeysMode, PrintsTheKeysHelpAsOneLineInTheChosenWords) {
    for (const ProfileRun& chosen : profileRuns) {
        const testing::ProgramRun run = runProgram("--dump-help", chosen.environment);
        EXPECT_EQ(run.exitStatus, 0) << chosen.environment;
        EXPECT_EQ(run.output, KeyHelp::text(Words::of(chosen.profile)) + "\n") << chosen.environment;
    }
}

TEST(DumpKeysMode, TheTwoProfilesNameTheKeysOfTheirOwnKeyboards) {
    const std::string mac = runProgram("--dump-keys", "VANTORA_WORDS=mac").output;
    const std::string pc = runProgram("--dump-keys").output;
    EXPECT_NE(mac.find("Option Command Shift Up Arrow\tsoundUp\n"), std::string::npos);
    EXPECT_NE(pc.find("Control Alt Shift Up Arrow\tsoundUp\n"), std::string::npos);
    EXPECT_NE(pc.find("Super R\trepeatLast\n"), std::string::npos);
    EXPECT_NE(pc.find("Backspace\tlist: "), std::string::npos);
    const std::string pcHelp = runProgram("--dump-help").output;
    for (const char* macWord : {"Command", "Option", "VoiceOver", "Quick Nav", "Mac", "Return"}) {
        EXPECT_EQ(pcHelp.find(std::string(macWord) + " "), std::string::npos) << macWord;
    }
}

TEST(DumpKeysMode, AnUnknownProfileIsIgnoredWithOneWarningLine) {
    for (const char* value : {"klingon", "Mac", "''", "'linux '"}) {
        const std::string environment = std::string("VANTORA_WORDS=") + value;
        const testing::ProgramRun run = runProgram("--dump-help 2>&1", environment);
        EXPECT_EQ(run.exitStatus, 0) << value;
        EXPECT_EQ(run.output,
                  "Vantora: VANTORA_WORDS is neither mac nor linux, so it is ignored; using linux.\n" +
                      KeyHelp::text(Words::of(Words::Profile::linuxDesktop)) + "\n")
            << value;
    }
    EXPECT_EQ(runProgram("--dump-help 2>&1", "VANTORA_WORDS=mac").output,
              KeyHelp::text(Words::of(Words::Profile::mac)) + "\n");
}

TEST(DumpKeysMode, KeyListingComesFirstWhereverTheOptionsStand) {
    const testing::ProgramRun run = runProgram("--dump-help extra --dump-keys");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')),
              KeyMap::dump(Words::of(Words::Profile::linuxDesktop)).front());
}

}  // namespace
}  // namespace vantora
