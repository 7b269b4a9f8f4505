#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace vantora {
namespace {

testing::ProgramRun run(const std::string& arguments) { return testing::runProgram(VANTORA_PROGRAM, arguments); }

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

}  // namespace
}  // namespace vantora
