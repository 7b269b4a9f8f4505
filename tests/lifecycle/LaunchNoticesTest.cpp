#include "lifecycle/LaunchNotices.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantora {
namespace {

using testing::ManualScheduler;

class LaunchNoticesTest : public ::testing::Test {
protected:
    ManualScheduler clock;
    std::vector<std::string> spoken;
    LaunchNotices notices{clock, [this](const std::string& line) { spoken.push_back(line); }};
};

TEST_F(LaunchNoticesTest, LaunchMessagesComeBeforeSoundNoticesInOneLineAfterTheQuietPeriod) {
    notices.add("Crash notice.");
    notices.startQuiet(LaunchNotices::quietSeconds);
    notices.soundsReady({"Custom sound notice.", "Bundled sound notice."});
    clock.advance(2.4);
    EXPECT_TRUE(spoken.empty());
    clock.advance(0.2);
    EXPECT_EQ(spoken, (std::vector<std::string>{"Crash notice. Custom sound notice. Bundled sound notice."}));
    EXPECT_FALSE(notices.waiting());
}

TEST_F(LaunchNoticesTest, AKeyBeforeTheSoundsAreReadyDoesNotEndTheQuietPeriod) {
    notices.add("Settings notice.");
    notices.startQuiet(5.0);  // a screen reader's quiet period
    notices.keyPressed();
    clock.advance(1.0);
    notices.soundsReady({});
    clock.advance(3.9);
    EXPECT_TRUE(spoken.empty());
    clock.advance(0.2);
    EXPECT_EQ(spoken, (std::vector<std::string>{"Settings notice."}));
}

TEST_F(LaunchNoticesTest, TheFirstKeyOnceSoundsAreReadyPostsAtOnceAndNothingIsSpokenTwice) {
    notices.add("One.");
    notices.startQuiet(LaunchNotices::quietSeconds);
    notices.soundsReady({});
    clock.advance(0.5);
    notices.keyPressed();
    EXPECT_EQ(spoken, (std::vector<std::string>{"One."}));
    notices.keyPressed();
    notices.add("Too late.");
    notices.soundsReady({"Too late as well."});
    clock.advance(10);
    EXPECT_EQ(spoken.size(), 1u);
    EXPECT_EQ(clock.pending(), 0u);
}

TEST_F(LaunchNoticesTest, SoundsReadyAfterTheQuietPeriodPostsThen) {
    notices.startQuiet(LaunchNotices::quietSeconds);
    clock.advance(3);
    notices.add("Late launch message.");
    EXPECT_TRUE(spoken.empty());
    notices.soundsReady({"Sound notice."});
    EXPECT_EQ(spoken, (std::vector<std::string>{"Late launch message. Sound notice."}));
}

TEST_F(LaunchNoticesTest, NoNoticesSpeakNothing) {
    notices.startQuiet(LaunchNotices::quietSeconds);
    notices.soundsReady({});
    clock.advance(3);
    EXPECT_TRUE(spoken.empty());
    EXPECT_FALSE(notices.waiting());
}

TEST(LaunchNoticesLifetime, ATimerOutlivingTheNoticesDoesNothing) {
    ManualScheduler clock;
    int spoken = 0;
    {
        LaunchNotices notices(clock, [&](const std::string&) { ++spoken; });
        notices.add("x");
        notices.soundsReady({});
        notices.startQuiet(1);
    }
    clock.advance(2);
    EXPECT_EQ(spoken, 0);
}

}  // namespace
}  // namespace vantora
