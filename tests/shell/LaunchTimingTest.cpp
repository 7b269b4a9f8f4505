#include "base/Words.h"
#include "shell/LaunchNotices.h"
#include "shell/QuitFlow.h"
#include "shell/ScreenReaderChanges.h"
#include "shell/ShellTexts.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <optional>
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

class ScreenReaderChangesTest : public ::testing::Test {
protected:
    ManualScheduler clock;
    bool voiceOverMode = false;
    std::optional<std::string> saved;
    int voicesChanged = 0;
    std::vector<std::string> answers;
    ScreenReaderChanges changes{clock, Words::of(Words::Profile::mac),
                                {[this] { ++voicesChanged; }, [this] { return voiceOverMode; },
                                 [this] { return saved; }, [this](const std::string& text) { answers.push_back(text); }}};
};

TEST_F(ScreenReaderChangesTest, TurnedOnIsConfirmedAfterTheDelayWhileItStillHoldsTheSpeech) {
    voiceOverMode = true;
    changes.changed(true);
    EXPECT_EQ(voicesChanged, 1);
    clock.advance(2.4);
    EXPECT_TRUE(answers.empty());
    clock.advance(0.2);
    EXPECT_EQ(answers, (std::vector<std::string>{std::string("VoiceOver is on. Vantora will leave the lists to VoiceOver.")}));

    answers.clear();
    changes.changed(true);
    voiceOverMode = false;  // the user chose the system voice meanwhile
    clock.advance(3);
    EXPECT_TRUE(answers.empty());
}

TEST_F(ScreenReaderChangesTest, TurnedOnWhileTheUserPrefersTheSystemVoiceSaysNothing) {
    changes.changed(true);
    clock.advance(3);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(voicesChanged, 1);
}

TEST_F(ScreenReaderChangesTest, TurnedOffSpeaksAtOnceUnlessTheSystemVoiceIsSaved) {
    struct Case {
        std::optional<std::string> saved;
        bool speaks;
    };
    for (const Case& c : {Case{std::nullopt, true}, Case{"screen_reader", true}, Case{"system", false}}) {
        answers.clear();
        saved = c.saved;
        changes.changed(false);
        EXPECT_EQ(answers.size(), c.speaks ? 1u : 0u) << saved.value_or("none");
        if (c.speaks && !answers.empty()) {
            EXPECT_EQ(answers[0], std::string("VoiceOver is off. Vantora will speak with the Mac voice."));
        }
    }
}

TEST_F(ScreenReaderChangesTest, OnThenOffQuicklyGivesOnlyTheOffLine) {
    voiceOverMode = true;
    changes.changed(true);
    clock.advance(1);
    voiceOverMode = false;
    changes.changed(false);
    clock.advance(5);
    EXPECT_EQ(answers, (std::vector<std::string>{std::string("VoiceOver is off. Vantora will speak with the Mac voice.")}));
}

}  // namespace
}  // namespace vantora
