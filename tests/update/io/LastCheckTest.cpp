#include "update/io/LastCheck.h"

#include "LocalHttpsServer.h"
#include "update/io/Check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vantora::AppUpdate {
namespace {

namespace fs = std::filesystem;

class LastCheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vantora-lastcheck-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    void writeRecord(const std::string& text) { std::ofstream(dir + "/" + stampFile) << text; }

    std::string dir;
};

TEST_F(LastCheckTest, ReadsOnlyAUsableRecord) {
    struct Case { std::string text; double seconds; };
    const Case cases[] = {
        {R"({"last_check": 1700000000.25})", 1700000000.25},
        {std::string(R"({"last_check": 1700000000.25})") + '\0' + "garbage", 0},
        {R"({"last_check": 1700000000, "other": true})", 1700000000},
        {R"({"last_check": "1700000000"})", 0},
        {R"([1700000000])", 0},
        {R"({"last_check": 17)", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        writeRecord(c.text);
        EXPECT_EQ(lastChecked(dir), c.seconds) << c.text;
    }
    EXPECT_EQ(lastChecked(dir + "/missing"), 0);
}

TEST_F(LastCheckTest, StampsTheTimeWithItsFraction) {
    const std::string nested = dir + "/a/b";
    stampCheck(nested, 1765700000.123456);
    EXPECT_EQ(lastChecked(nested), 1765700000.123456);
    EXPECT_EQ(std::distance(fs::directory_iterator(nested), fs::directory_iterator()), 1);
}

TEST_F(LastCheckTest, ChecksWhenTheIntervalHasPassedOrTheClockWentBack) {
    const double now = 1765700000;
    EXPECT_TRUE(shouldCheck(dir, 24, now));
    struct Case { double recordAge; bool due; };
    const Case cases[] = {{3600, false}, {24 * 3600 - 1, false}, {24 * 3600, true}, {-3600, true}};
    for (const auto& c : cases) {
        stampCheck(dir, now - c.recordAge);
        EXPECT_EQ(shouldCheck(dir, 24, now), c.due) << c.recordAge;
    }
}

TEST_F(LastCheckTest, AutoCheckRunsForInstalledCopiesOrWhenForced) {
    const Words& mac = Words::of(Words::Profile::mac);
    const Feed nowhere{"https://127.0.0.1:" + std::to_string(LocalHttpsServer::closedPort()) + "/feed", {}, {}};
    const auto idle = autoCheck(mac, dir, false, 24, false, nowhere);
    EXPECT_FALSE(idle);
    EXPECT_FALSE(fs::exists(dir + "/" + stampFile));

    const auto automatic = autoCheck(mac, dir, false, 24, true, nowhere);
    EXPECT_FALSE(automatic);
    EXPECT_GT(lastChecked(dir), 0);

    const auto forced = autoCheck(mac, dir, true, 24, false, nowhere);
    ASSERT_TRUE(forced);
    EXPECT_EQ(sentenceOf(*forced), "The update server could not be reached. Check the internet connection and try again.");
}

}  // namespace
}  // namespace vantora::AppUpdate
