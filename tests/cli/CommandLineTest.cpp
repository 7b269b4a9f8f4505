#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"

#include <fstream>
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

// The dynamic loader names every library it loads; the modes that decode no
// sound must not pay for FFmpeg's libraries.
TEST(CommandLine, ModesWithoutSoundLoadNoDecodingLibrary) {
    for (const std::string arguments : {"--dump-keys", "--dump-help", "--verify-manifest /nonexistent/feed.json"}) {
        const auto result = run(arguments + " 2>&1 >/dev/null", "LD_DEBUG=files");
        ASSERT_NE(result.output.find("file=libQt6Core.so"), std::string::npos) << arguments << ": no loader report";
        for (const std::string library : {"libavformat", "libavcodec", "libswresample", "vantora-ffmpeg"}) {
            EXPECT_EQ(result.output.find(library), std::string::npos) << arguments << " loads " << library;
        }
    }
}

}  // namespace
}  // namespace vantora
