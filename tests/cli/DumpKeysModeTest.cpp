#include "keys/KeyHelp.h"
#include "keys/KeyMap.h"

#include "support/ProgramRun.h"

#include <gtest/gtest.h>

namespace vantora {
namespace {

testing::ProgramRun runProgram(const std::string& arguments) { return testing::runProgram(VANTORA_PROGRAM, arguments); }

TEST(DumpKeysMode, PrintsEveryChordAndItsCommandOnALine) {
    std::string expected;
    for (const std::string& line : KeyMap::dump()) expected += line + "\n";
    const testing::ProgramRun run = runProgram("--dump-keys");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, expected);
    EXPECT_NE(run.output.find("F7\tswitchVoice\n"), std::string::npos);
}

TEST(DumpKeysMode, PrintsTheKeysHelpAsOneLine) {
    const testing::ProgramRun run = runProgram("--dump-help");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, KeyHelp::text() + "\n");
}

TEST(DumpKeysMode, KeyListingComesFirstWhereverTheOptionsStand) {
    const testing::ProgramRun run = runProgram("--dump-help extra --dump-keys");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')), KeyMap::dump().front());
}

}  // namespace
}  // namespace vantora
