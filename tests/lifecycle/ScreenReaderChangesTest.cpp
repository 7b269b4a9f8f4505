#include "base/Words.h"
#include "lifecycle/ScreenReaderChanges.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vantora {
namespace {

using testing::ManualScheduler;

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
