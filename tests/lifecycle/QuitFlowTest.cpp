#include "lifecycle/QuitFlow.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantora {
namespace {

using testing::ManualScheduler;

class QuitFlowTest : public ::testing::Test {
protected:
    ManualScheduler clock;
    std::vector<std::string> events;
};

TEST_F(QuitFlowTest, GoodbyeAndFadeThenTheEndAfterTheGrace) {
    QuitFlow quit(clock, {[] { return true; }, [this] { events.push_back("goodbye"); },
                          [this](double seconds) { events.push_back("fade " + std::to_string(seconds)); },
                          [this] { events.push_back("end at " + std::to_string(clock.now())); }});
    quit.request();
    EXPECT_TRUE(quit.quitting());
    clock.advance(0.69);
    EXPECT_EQ(events, (std::vector<std::string>{"goodbye", "fade " + std::to_string(0.6)}));
    clock.advance(0.02);
    EXPECT_EQ(events.back(), "end at " + std::to_string(0.7));
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(QuitFlowTest, ASecondRequestEndsAtOnceWithOneGoodbye) {
    QuitFlow quit(clock, {[] { return true; }, [this] { events.push_back("goodbye"); }, [](double) {},
                          [this] { events.push_back("end at " + std::to_string(clock.now())); }});
    quit.request();
    clock.advance(0.2);
    quit.request();
    clock.advance(5);
    EXPECT_EQ(events, (std::vector<std::string>{"goodbye", "end at " + std::to_string(0.2)}));
}

TEST_F(QuitFlowTest, WithoutAWindowOrQuietlyTheEndComesAtOnce) {
    for (const bool window : {false, true}) {
        events.clear();
        QuitFlow quit(clock, {[window] { return window; }, [this] { events.push_back("goodbye"); }, [](double) {},
                              [this] { events.push_back("end"); }});
        quit.quitQuietly = window;
        quit.request();
        EXPECT_EQ(events, (std::vector<std::string>{"end"})) << "window " << window;
    }
}

}  // namespace
}  // namespace vantora
