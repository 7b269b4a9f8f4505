#include "speech/FallbackRouter.h"

#include "speech/Speaker.h"
#include "speech/SpeechTexts.h"
#include "support/FakeScreenReader.h"
#include "support/FakeSynthesizer.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <map>

namespace vantora {
namespace {

using testing::FakeScreenReader;
using testing::FakeSynthesizer;
using testing::ManualScheduler;
using Texts = std::vector<std::string>;

constexpr RateRange systemRates{-100, 0, 100};
constexpr RateRange ownRates{80, 175, 450};

const std::string notice = SpeechTexts::ownVoiceNotice() + " ";

// A router between two fake voices, recording how each of its lines ended.
class FallbackRouterTest : public ::testing::Test {
protected:
    FallbackRouterTest() {
        router.onFinished = [this](UtteranceId id) { finished.push_back(textOf[id]); };
        router.onCancelled = [this](UtteranceId id) { cancelled.push_back(textOf[id]); };
    }

    void say(const std::string& text) { textOf[router.speak(text, 0, 1)] = text; }

    static Texts handed(const FakeSynthesizer& voice) {
        Texts texts;
        for (const auto& utterance : voice.handedOver) texts.push_back(utterance.text);
        return texts;
    }

    void serviceGone() {
        system.answer(false);
        clock.runPosted();
    }

    ManualScheduler clock;
    FakeSynthesizer system{clock, systemRates};
    FakeSynthesizer own{clock, ownRates};
    FallbackRouter router{system, own, clock};
    std::map<UtteranceId, std::string> textOf;
    Texts finished;
    Texts cancelled;
};

TEST_F(FallbackRouterTest, WhileTheServiceAnswersEveryLineGoesToTheSystemVoice) {
    router.prepare();
    say("One.");
    say("Two.");
    system.finishCurrent();
    system.finishCurrent();
    clock.runPosted();
    EXPECT_EQ(handed(system), (Texts{"One.", "Two."}));
    EXPECT_TRUE(own.handedOver.empty());
    EXPECT_EQ(own.prepares, 0) << "the own voice costs nothing while the service answers";
    EXPECT_EQ(system.prepares, 1);
    EXPECT_EQ(finished, (Texts{"One.", "Two."}));
    EXPECT_FALSE(router.isSpeaking());
    EXPECT_EQ(router.voiceName(), "fake (en)");
}

TEST_F(FallbackRouterTest, LinesTheServiceGaveUpOnAreSpokenByTheOwnVoiceInOrderAfterTheNoticeOnce) {
    say("One.");
    say("Two.");
    system.failAll();
    clock.runPosted();
    say("Three.");
    EXPECT_EQ(handed(own), (Texts{notice + "One.", "Two.", "Three."}));
    EXPECT_EQ(handed(system), (Texts{"One.", "Two."}));
    EXPECT_TRUE(cancelled.empty()) << "a line given up by the service is still to be heard";
    EXPECT_TRUE(router.usingOwnVoice());
    for (int line = 0; line < 3; ++line) own.finishCurrent();
    clock.runPosted();
    EXPECT_EQ(finished, (Texts{"One.", "Two.", "Three."}));
}

TEST_F(FallbackRouterTest, WithoutAServiceFromTheStartLinesGoStraightToTheOwnVoice) {
    own.name = "own (en)";
    serviceGone();
    EXPECT_EQ(own.prepares, 1) << "readied before its first line";
    say("Main menu.");
    EXPECT_EQ(handed(own), (Texts{notice + "Main menu."}));
    EXPECT_TRUE(system.handedOver.empty());
    EXPECT_EQ(router.voiceName(), "own (en)");
    // The own voice's rates, at the same place as the system voice's.
    EXPECT_FLOAT_EQ(own.handedOver[0].rate, ownRates.normal);
}

TEST_F(FallbackRouterTest, ALineGivenUpAfterTheServiceWasFoundMissingIsStillSpoken) {
    say("One.");
    serviceGone();
    system.failAll();
    clock.runPosted();
    EXPECT_EQ(handed(own), (Texts{notice + "One."}));
}

TEST_F(FallbackRouterTest, WhenTheServiceAnswersAgainTheNextLineGoesToItOnceTheOwnVoiceIsDone) {
    serviceGone();
    say("Own.");
    system.answer(true);
    clock.runPosted();
    say("Back.");
    EXPECT_TRUE(system.handedOver.empty()) << "the two voices never talk over each other";
    own.finishCurrent();
    clock.runPosted();
    EXPECT_EQ(handed(system), (Texts{"Back."}));
    EXPECT_EQ(handed(own), (Texts{notice + "Own."}));

    // A new outage is announced again.
    system.failAll();
    clock.runPosted();
    EXPECT_EQ(handed(own), (Texts{notice + "Own.", notice + "Back."}));
}

TEST_F(FallbackRouterTest, AnInterruptingLineAfterTheServiceAnswersAgainCutsTheOwnVoice) {
    serviceGone();
    say("Own.");
    system.answer(true);
    clock.runPosted();
    router.stopImmediately();
    say("Back.");
    clock.runPosted();
    EXPECT_EQ(handed(system), (Texts{"Back."}));
    EXPECT_EQ(own.cancelled, (Texts{notice + "Own."}));
    EXPECT_EQ(cancelled, (Texts{"Own."}));
}

TEST_F(FallbackRouterTest, StopEndsEveryLineAtOnceAndOnlyOnce) {
    say("One.");
    system.failAll();
    clock.runPosted();
    say("Two.");
    router.stopImmediately();
    EXPECT_FALSE(router.isSpeaking());
    clock.runPosted();
    EXPECT_EQ(cancelled, (Texts{"One.", "Two."}));
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(own.stops, 1);
    EXPECT_EQ(system.stops, 1);
}

TEST_F(FallbackRouterTest, TheServiceIsAskedAgainEverLessOftenAndSoonAfterEachLine) {
    serviceGone();
    const double probes[] = {2, 4, 8};
    int expected = 0;
    for (double wait : probes) {
        clock.advance(wait - 0.01);
        EXPECT_EQ(system.prepares, expected) << wait;
        clock.advance(0.01);
        EXPECT_EQ(system.prepares, ++expected) << wait;
    }
    clock.advance(FallbackRouter::firstProbe);
    EXPECT_EQ(system.prepares, expected) << "the next probe is 16 seconds away";
    say("Listening.");
    EXPECT_EQ(system.prepares, ++expected);
    say("Asked a moment ago.");
    EXPECT_EQ(system.prepares, expected);
    clock.advance(FallbackRouter::firstProbe);
    EXPECT_EQ(system.prepares, ++expected);
    system.answer(true);
    clock.runPosted();
    clock.advance(10 * FallbackRouter::longestProbe);
    EXPECT_EQ(system.prepares, expected) << "an answering service is left alone";
}

TEST(FallbackRateTest, RatesKeepTheirPlaceBetweenNormalAndEitherEnd) {
    const std::pair<float, float> cases[] = {{0, 175},    {100, 450},  {-100, 80}, {50, 312.5f},
                                             {-50, 127.5f}, {250, 450}, {-300, 80}};
    for (const auto& [rate, expected] : cases) {
        EXPECT_FLOAT_EQ(FallbackRouter::translateRate(rate, systemRates, ownRates), expected) << rate;
    }
}

// The speaker on top of the router, as the program builds it.
class FallbackSpeakerTest : public FallbackRouterTest {
protected:
    FakeScreenReader reader;
};

TEST_F(FallbackSpeakerTest, AWaitOnALineTheOwnVoiceTookOverEndsWhenItIsHeard) {
    Speaker speaker(router, reader, clock, Words::of(Words::Profile::linuxDesktop));
    speaker.speak(Line{.text = "No. The answer is Austin.", .channel = Line::Channel::answer});
    bool done = false;
    speaker.afterSpeech("No. The answer is Austin.", 1.0, [&] { done = true; });
    system.failAll();
    clock.advance(2.0);
    EXPECT_FALSE(done) << "still being spoken by the own voice";
    own.finishCurrent();
    clock.advance(Speaker::heardGrace);
    EXPECT_TRUE(done);
}

TEST_F(FallbackSpeakerTest, UnderAScreenReaderNeitherVoiceSpeaks) {
    reader.setRunning(true);
    Speaker speaker(router, reader, clock, Words::of(Words::Profile::linuxDesktop));
    serviceGone();
    speaker.speak(Line{.text = "Main menu.", .channel = Line::Channel::nav});
    clock.advance(1.0);
    EXPECT_EQ(reader.announcements.size(), 1u);
    EXPECT_TRUE(system.handedOver.empty());
    EXPECT_TRUE(own.handedOver.empty());
}

}  // namespace
}  // namespace vantora
