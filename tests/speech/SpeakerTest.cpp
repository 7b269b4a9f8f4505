#include "nav/QuizPause.h"
#include "speech/ScreenReaderTimings.h"
#include "speech/Speaker.h"

#include "support/FakeScreenReader.h"
#include "support/FakeSynthesizer.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <utility>

namespace vantora {
namespace {

using testing::FakeScreenReader;
using testing::FakeSynthesizer;
using testing::ManualScheduler;
using Channel = Line::Channel;
using Spoken = std::pair<std::string, std::string>;
using Posted = std::pair<std::string, double>;

constexpr double millisecond = 0.001;

// A speaker on fakes, recording every callback.
class SpeakerTest : public ::testing::Test {
protected:
    SpeakerTest() { record(); }

    void record() {
        speaker.status.add([this](const std::string& text) { statuses.push_back(text); });
        speaker.spoken = [this](const std::string& text, const std::string& via) { spoken.emplace_back(text, via); };
        speaker.voiceOverChanged.add([this](bool running) { changes.push_back(running); });
        speaker.posted = [this](const std::string& text, double when) { posted.emplace_back(text, when); };
    }

    std::vector<std::string> announced() const {
        std::vector<std::string> texts;
        for (const auto& announcement : reader.announcements) texts.push_back(announcement.text);
        return texts;
    }

    // A callback that notes the time it ran.
    std::function<void()> noteTime() {
        return [this] { ranAt.push_back(clock.now()); };
    }

    ManualScheduler clock;
    FakeSynthesizer synth{clock};
    FakeScreenReader reader;
    Speaker speaker{synth, reader, clock, Words::of(Words::Profile::mac)};
    std::vector<std::string> statuses;
    std::vector<Spoken> spoken;
    std::vector<bool> changes;
    std::vector<Posted> posted;
    std::vector<double> ranAt;
};

// --- Level gate -----------------------------------------------------------

TEST_F(SpeakerTest, LevelGateWalkthroughSpeaksOnlyWhatEachLevelLetsThrough) {
    speaker.speak(Line{.text = "nav", .channel = Channel::nav});
    speaker.speak(Line{.text = "help", .channel = Channel::help});
    speaker.level = C::speechEssential;
    speaker.speak(Line{.text = "help2", .channel = Channel::help});
    speaker.speak(Line{.text = "event", .channel = Channel::event});
    speaker.level = C::speechNone;
    speaker.speak(Line{.text = "event2", .channel = Channel::event});
    speaker.speak(Line{.text = "answer", .channel = Channel::answer});

    EXPECT_EQ(statuses, (std::vector<std::string>{"nav", "help", "help2", "event", "event2", "answer"}));
    const std::vector<Spoken> expected{
        {"nav", "Mac voice"}, {"help", "Mac voice"}, {"event", "Mac voice"}, {"answer", "Mac voice"}};
    EXPECT_EQ(spoken, expected);
    std::vector<std::string> handed;
    for (const auto& utterance : synth.handedOver) handed.push_back(utterance.text);
    EXPECT_EQ(handed, (std::vector<std::string>{"nav", "help", "event", "answer"}));
}

TEST_F(SpeakerTest, LevelGateByChannelIncludingAnUnknownLevel) {
    struct Case {
        const char* level;
        Channel channel;
        bool passes;
    };
    const Case cases[] = {
        {"all", Channel::nav, true},          {"all", Channel::event, true},
        {"all", Channel::help, true},         {"all", Channel::answer, true},
        {"essential", Channel::nav, true},    {"essential", Channel::event, true},
        {"essential", Channel::help, false},  {"essential", Channel::answer, true},
        {"none", Channel::nav, false},        {"none", Channel::event, false},
        {"none", Channel::help, false},       {"none", Channel::answer, true},
        {"loud", Channel::nav, true},         {"loud", Channel::help, false},
    };
    for (const Case& c : cases) {
        spoken.clear();
        speaker.level = c.level;
        speaker.speak(Line{.text = "x", .channel = c.channel});
        EXPECT_EQ(!spoken.empty(), c.passes) << c.level << " " << static_cast<int>(c.channel);
    }
}

// --- Output mode ------------------------------------------------------------

TEST(SpeakerModeTest, EffectiveModeFollowsPreferenceAndScreenReader) {
    struct Case {
        std::optional<std::string> preferred;
        bool running;
        const char* mode;
    };
    const Case cases[] = {
        {"screen_reader", false, "system"}, {"screen_reader", true, "screen_reader"},
        {std::nullopt, true, "screen_reader"}, {std::nullopt, false, "system"},
        {"system", true, "system"},          {"system", false, "system"},
        {"robot", true, "screen_reader"},    {"robot", false, "system"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Speaker::effectiveMode(c.preferred, c.running), c.mode)
            << c.preferred.value_or("(none)") << " " << c.running;
    }
}

TEST_F(SpeakerTest, AvailableModesAlwaysOfferTheSystemVoice) {
    EXPECT_EQ(speaker.availableModes(), (std::vector<std::string>{"system"}));
    reader.setRunning(true);
    clock.runPosted();
    EXPECT_EQ(speaker.availableModes(), (std::vector<std::string>{"screen_reader", "system"}));
    EXPECT_EQ(speaker.mode(), "screen_reader");
    speaker.preferred = "system";
    EXPECT_EQ(speaker.mode(), "system");
    EXPECT_FALSE(speaker.voiceOverMode());
    speaker.forceVoiceOver = true;
    EXPECT_TRUE(speaker.voiceOverMode());
}

TEST_F(SpeakerTest, ScreenReaderStartingStopsTheSystemVoiceOnlyWhenOutputMoves) {
    struct Case {
        std::optional<std::string> preferred;
        std::optional<bool> forced;
        int stops;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, 1},
        {"system", std::nullopt, 0},
        {"system", true, 1},
        {std::nullopt, false, 0},
    };
    for (const Case& c : cases) {
        FakeScreenReader fresh;
        FakeSynthesizer voice{clock};
        Speaker other{voice, fresh, clock, Words::of(Words::Profile::mac)};
        std::vector<bool> seen;
        other.voiceOverChanged.add([&seen](bool running) { seen.push_back(running); });
        other.preferred = c.preferred;
        other.forceVoiceOver = c.forced;
        fresh.setRunning(true);
        EXPECT_TRUE(seen.empty()) << "the change is handed to the main thread first";
        clock.runPosted();
        fresh.setRunning(true);  // no change: nothing reported
        clock.runPosted();
        fresh.setRunning(false);
        clock.runPosted();
        EXPECT_EQ(seen, (std::vector<bool>{true, false}));
        EXPECT_EQ(voice.stops, c.stops) << c.preferred.value_or("(none)");
    }
}

// --- Announcements ------------------------------------------------------------

TEST_F(SpeakerTest, ForcedScreenReaderAnnouncesWhatItWouldNotReadItself) {
    speaker.forceVoiceOver = true;
    speaker.speak(Line{.text = "Texas. 44 of 56.", .channel = Channel::nav, .voiceOverReadsIt = true});
    speaker.speak(Line{.text = "Bottom. Wyoming. 56 of 56.", .channel = Channel::nav});
    clock.advance(0.2);
    speaker.speak(Line{.text = "Browse by region. Northeast. 1 of 6.", .channel = Channel::nav, .afterReload = true});

    const std::vector<Spoken> expected{{"Bottom. Wyoming. 56 of 56.", "VoiceOver"},
                                       {"Browse by region. Northeast. 1 of 6.", "VoiceOver"}};
    EXPECT_EQ(spoken, expected);
    EXPECT_EQ(announced(), (std::vector<std::string>{"Bottom. Wyoming. 56 of 56.",
                                                     "Browse by region. Northeast. 1 of 6."}));
    EXPECT_TRUE(synth.handedOver.empty());
}

TEST_F(SpeakerTest, LinuxWordsNameTheSystemVoiceAndOrca) {
    FakeSynthesizer voice{clock};
    FakeScreenReader orca;
    Speaker linuxSpeaker{voice, orca, clock, Words::of(Words::Profile::linuxDesktop)};
    std::vector<Spoken> heard;
    linuxSpeaker.spoken = [&heard](const std::string& text, const std::string& via) { heard.push_back({text, via}); };
    linuxSpeaker.speak(Line{.text = "One.", .channel = Channel::event});
    linuxSpeaker.forceVoiceOver = true;
    linuxSpeaker.speak(Line{.text = "Two.", .channel = Channel::event});
    EXPECT_EQ(heard, (std::vector<Spoken>{{"One.", "system voice"}, {"Two.", "Orca"}}));
}

TEST_F(SpeakerTest, ScreenReaderIsGivenTheVoWordingWithItsPriority) {
    speaker.forceVoiceOver = true;
    speaker.speak(
        Line{.text = "shown", .vo = std::string("for the screen reader"), .channel = Channel::event, .afterReload = true});
    EXPECT_EQ(reader.announcements,
              (std::vector<FakeScreenReader::Announcement>{{"for the screen reader", speaker.screenReaderTimings().priority}}));
    EXPECT_EQ(statuses, (std::vector<std::string>{"shown"}));
}

TEST_F(SpeakerTest, BurstWithinTheWindowIsOneAnnouncementAtTheWindowsEnd) {
    speaker.forceVoiceOver = true;
    speaker.speak(Line{.text = "One.", .channel = Channel::event});
    speaker.speak(Line{.text = "Two.", .channel = Channel::event, .interrupt = false});
    clock.advance(0.119);
    EXPECT_TRUE(reader.announcements.empty());
    clock.advance(millisecond);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].first, "One. Two.");
    EXPECT_NEAR(posted[0].second, 0.12, 1e-9);
    EXPECT_EQ(announced(), (std::vector<std::string>{"One. Two."}));
}

TEST_F(SpeakerTest, JoiningWindowNeverGrowsAndAReloadFlushesAtOnce) {
    speaker.forceVoiceOver = true;
    speaker.speak(Line{.text = "a", .channel = Channel::event});
    clock.advance(0.1);
    speaker.speak(Line{.text = "b", .channel = Channel::event});  // joins the window opened at 0
    clock.advance(0.1);                        // 0.2: flushed at 0.12
    speaker.speak(Line{.text = "c", .channel = Channel::event});  // opens a new window, due at 0.32
    clock.advance(0.05);
    speaker.speak(Line{.text = "d", .channel = Channel::nav, .afterReload = true});  // after a reload: now
    const std::vector<Posted> expected{{"a b", 0.12}, {"c d", 0.25}};
    ASSERT_EQ(posted.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(posted[i].first, expected[i].first);
        EXPECT_NEAR(posted[i].second, expected[i].second, 1e-9);
    }
    clock.advance(1);
    EXPECT_EQ(posted.size(), 2u) << "the emptied window posts nothing more";
}

TEST_F(SpeakerTest, NewerCursorPositionReplacesOlderOnesButNothingElse) {
    speaker.forceVoiceOver = true;
    speaker.speak(Line{.text = "first row", .channel = Channel::nav});
    speaker.speak(Line{.text = "fact", .channel = Channel::event});
    speaker.speak(Line{.text = "level", .channel = Channel::answer});
    speaker.speak(Line{.text = "quiet row", .channel = Channel::nav, .interrupt = false});
    speaker.speak(Line{.text = "second row", .channel = Channel::nav});
    EXPECT_EQ(speaker.pendingAnnouncements(),
              (std::vector<Speaker::Pending>{{"fact", Channel::event, true},
                                             {"level", Channel::answer, true},
                                             {"second row", Channel::nav, true}}));
    clock.advance(0.12);
    EXPECT_EQ(announced(), (std::vector<std::string>{"fact level second row"}));
}

TEST_F(SpeakerTest, StopDropsPendingAnnouncementsForGood) {
    speaker.forceVoiceOver = true;
    speaker.speak(Line{.text = "one", .channel = Channel::event});
    speaker.speak(Line{.text = "two", .channel = Channel::help});
    speaker.stop();
    clock.advance(5);
    EXPECT_TRUE(reader.announcements.empty());
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(clock.pending(), 0u);
}

TEST_F(SpeakerTest, MutedRunsEveryCallbackButNothingIsHeard) {
    auto run = [this] {
        speaker.forceVoiceOver.reset();
        speaker.speak(Line{.text = "voice", .channel = Channel::event});
        speaker.forceVoiceOver = true;
        speaker.speak(Line{.text = "screen", .channel = Channel::event});
        clock.advance(0.12);
    };
    run();
    const auto statusesLoud = statuses;
    const auto spokenLoud = spoken;
    const auto postedLoud = posted;
    statuses.clear();
    spoken.clear();
    posted.clear();
    synth.handedOver.clear();
    reader.announcements.clear();
    speaker.muted = true;
    run();
    EXPECT_EQ(statuses, statusesLoud);
    EXPECT_EQ(spoken, spokenLoud);
    ASSERT_EQ(posted.size(), postedLoud.size());
    EXPECT_EQ(posted[0].first, postedLoud[0].first);
    EXPECT_TRUE(synth.handedOver.empty());
    EXPECT_TRUE(reader.announcements.empty());
}

// --- System voice -------------------------------------------------------------

TEST_F(SpeakerTest, InterruptCutsTheVoiceAndIsSpokenWhileOthersWaitTheirTurn) {
    speaker.speak(Line{.text = "long sentence", .channel = Channel::event});
    speaker.speak(Line{.text = "queued", .channel = Channel::event, .interrupt = false});
    EXPECT_EQ(synth.stops, 0);
    speaker.speak(Line{.text = "cut in", .channel = Channel::event});
    EXPECT_EQ(synth.stops, 1);
    EXPECT_EQ(synth.cancelled, (std::vector<std::string>{"long sentence", "queued"}));
    synth.finishCurrent();
    EXPECT_EQ(synth.finished, (std::vector<std::string>{"cut in"}));
    speaker.speak(Line{.text = "silence first", .channel = Channel::event});
    EXPECT_EQ(synth.stops, 1) << "nothing to cut when the voice is silent";
}

TEST_F(SpeakerTest, UtterancesCarryTheMappedRateAndPitch) {
    speaker.rate = 10;
    speaker.pitch = 1;
    speaker.speak(Line{.text = "fast and low", .channel = Channel::event});
    ASSERT_EQ(synth.handedOver.size(), 1u);
    EXPECT_FLOAT_EQ(synth.handedOver[0].rate, 60.0f);
    EXPECT_FLOAT_EQ(synth.handedOver[0].pitch, 0.5f);
}

TEST(SpeakerMappingTest, RateRisesStrictlyWithinTheRange) {
    const RateRange ranges[] = {{-100, 0, 100}, {0.0f, 0.5f, 1.0f}, {0.1f, 0.4f, 2.0f}};
    for (const RateRange& range : ranges) {
        EXPECT_EQ(Speaker::avRate(5, range), range.normal);
        for (int s = 1; s <= 9; ++s) EXPECT_LT(Speaker::avRate(s, range), Speaker::avRate(s + 1, range)) << s;
        EXPECT_GE(Speaker::avRate(1, range), range.minimum);
        EXPECT_LE(Speaker::avRate(10, range), range.maximum);
        EXPECT_FLOAT_EQ(Speaker::avRate(1, range), (range.minimum + range.normal) / 2);
        EXPECT_FLOAT_EQ(Speaker::avRate(10, range), range.normal + 0.6f * (range.maximum - range.normal));
    }
}

TEST(SpeakerMappingTest, PitchMultiplier) {
    const std::pair<int, float> cases[] = {{1, 0.5f}, {4, 0.875f}, {5, 1.0f}, {6, 1.2f}, {10, 2.0f}};
    for (const auto& [setting, multiplier] : cases) EXPECT_FLOAT_EQ(Speaker::avPitch(setting), multiplier) << setting;
}

// --- Waiting on speech --------------------------------------------------------

TEST_F(SpeakerTest, EstimateCountsUserPerceivedCharacters) {
    EXPECT_NEAR(speaker.voiceOverEstimate("No. The answer is Jefferson City."), 1.985, 1e-9);
    EXPECT_GT(speaker.voiceOverEstimate("No. The answer is Jefferson City."), C::answerPause);
    EXPECT_NEAR(speaker.voiceOverEstimate("Hawai\xCA\xBBi e\xCC\x81"), 0.5 + 0.045 * 9, 1e-9);
    EXPECT_NEAR(speaker.voiceOverEstimate(""), 0.5, 1e-9);

    ScreenReaderTimings slow;
    slow.leadIn = 1;
    slow.secondsPerCharacter = 0.1;
    const Speaker tuned{synth, reader, clock, Words::of(Words::Profile::mac), slow};
    EXPECT_NEAR(tuned.voiceOverEstimate("0123456789"), 2, 1e-9);
}

TEST_F(SpeakerTest, ScreenReaderWaitIsTheLargerOfMinimumAndEstimate) {
    struct Case {
        const char* text;
        double minimum;
        double at;
    };
    const Case cases[] = {
        {"No. The answer is Jefferson City.", C::answerPause, 1.985},
        {"0123456789", C::answerPause, 1.8},
    };
    speaker.forceVoiceOver = true;
    for (const Case& c : cases) {
        ranAt.clear();
        const double start = clock.now();
        speaker.speak(Line{.text = c.text, .channel = Channel::event});
        speaker.afterSpeech(c.text, c.minimum, noteTime());
        clock.advance(c.at - millisecond);
        EXPECT_TRUE(ranAt.empty()) << c.text;
        clock.advance(5);
        ASSERT_EQ(ranAt.size(), 1u) << c.text;
        EXPECT_NEAR(ranAt[0] - start, c.at, 1e-9) << c.text;
    }
}

TEST_F(SpeakerTest, SystemVoiceWaitEndsAtTheLaterOfMinimumAndEndPlusGrace) {
    struct Case {
        double endsAfter;
        bool cancelled;
        double at;
    };
    const Case cases[] = {{0.5, false, 1.8}, {3.0, false, 3.3}, {2.5, true, 2.8}, {1.7, false, 1.8},
                          {1.8, false, 2.1}};
    for (const Case& c : cases) {
        ranAt.clear();
        const double start = clock.now();
        speaker.speak(Line{.text = "No. The answer is Jefferson City.", .channel = Channel::event});
        speaker.afterSpeech("No. The answer is Jefferson City.", C::answerPause, noteTime());
        clock.advance(c.endsAfter);
        if (c.cancelled) {
            speaker.stop();
        } else {
            synth.finishCurrent();
        }
        clock.advance(5);
        ASSERT_EQ(ranAt.size(), 1u) << c.endsAfter;
        EXPECT_NEAR(ranAt[0] - start, c.at, 1e-9) << c.endsAfter;
    }
}

TEST_F(SpeakerTest, WaitOnlyCountsTheLastUtteranceNotAnEarlierOne) {
    speaker.speak(Line{.text = "earlier", .channel = Channel::event});
    speaker.speak(Line{.text = "verdict", .channel = Channel::event, .interrupt = false});
    speaker.afterSpeech("verdict", 1.0, noteTime());
    clock.advance(1.5);
    synth.finishCurrent();  // "earlier" ends
    clock.advance(1.0);
    EXPECT_TRUE(ranAt.empty());
    synth.finishCurrent();  // "verdict" ends at 2.5
    clock.advance(1.0);
    ASSERT_EQ(ranAt.size(), 1u);
    EXPECT_NEAR(ranAt[0], 2.8, 1e-9);
}

TEST_F(SpeakerTest, CancelledOrReplacedWaitNeverRuns) {
    int first = 0;
    int second = 0;
    speaker.speak(Line{.text = "verdict", .channel = Channel::event});
    speaker.afterSpeech("verdict", 1.8, [&first] { ++first; });
    clock.advance(2.0);
    synth.finishCurrent();
    clock.advance(0.1);
    speaker.cancelWait();  // the key press comes inside the 0.3-second grace
    clock.advance(5);
    EXPECT_EQ(first, 0);

    speaker.afterSpeech("verdict", 1.8, [&first] { ++first; });
    clock.advance(1.0);
    speaker.afterSpeech("verdict", 0.5, [&second] { ++second; });
    clock.advance(5);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(SpeakerTest, NothingSaidWaitsExactlyTheMinimum) {
    struct Case {
        const char* level;
        bool muted;
        bool screenReader;
    };
    const Case cases[] = {{"none", false, false}, {"all", true, false}, {"none", false, true}};
    for (const Case& c : cases) {
        ranAt.clear();
        speaker.level = c.level;
        speaker.muted = c.muted;
        speaker.forceVoiceOver = c.screenReader;
        const double start = clock.now();
        speaker.speak(Line{.text = "No. The answer is Jefferson City.", .channel = Channel::event});
        speaker.afterSpeech("No. The answer is Jefferson City.", 1.8, noteTime());
        clock.advance(5);
        ASSERT_EQ(ranAt.size(), 1u) << c.level;
        EXPECT_NEAR(ranAt[0] - start, 1.8, 1e-9) << c.level;
        synth.stopImmediately();
        clock.runPosted();
    }
}

TEST_F(SpeakerTest, SayAndWaitRunsThenOnceAtTheEndOrTheDeadline) {
    struct Case {
        bool screenReader;
        double upTo;
        double endsAfter;  // negative: still speaking
        double at;
    };
    const Case cases[] = {
        {false, 4.0, -1, 4.0},    // polled until the deadline
        {false, 4.0, 0.25, 0.3},  // the first poll after the end
        {true, 4.0, -1, 0.9},
        {true, 0.5, -1, 0.5},
    };
    for (const Case& c : cases) {
        ranAt.clear();
        speaker.forceVoiceOver = c.screenReader;
        const double start = clock.now();
        speaker.sayAndWait("Vantora will restart now to finish the update.", c.upTo, noteTime());
        if (c.endsAfter >= 0) {
            clock.advance(c.endsAfter);
            synth.finishCurrent();
        }
        clock.advance(6);
        ASSERT_EQ(ranAt.size(), 1u) << c.at;
        EXPECT_NEAR(ranAt[0] - start, c.at, 1e-6) << c.at;
        speaker.stop();
        clock.runPosted();
    }
}

TEST_F(SpeakerTest, WorkScheduledByAGoneSpeakerDoesNothing) {
    int ran = 0;
    {
        Speaker shortLived{synth, reader, clock, Words::of(Words::Profile::mac)};
        shortLived.forceVoiceOver = true;
        shortLived.speak(Line{.text = "never posted", .channel = Channel::event});
        shortLived.afterSpeech("never posted", 1, [&ran] { ++ran; });
        shortLived.sayAndWait("gone", 2, [&ran] { ++ran; });
    }
    clock.advance(5);
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(reader.announcements.empty());
}

}  // namespace
}  // namespace vantora
