#include "speech/spd/SpeechDispatcherSynthesizer.h"

#include "PrivateDispatcherOptions.h"
#include "PrivateSpeechDispatcher.h"
#include "base/qt/QtScheduler.h"
#include "support/qt/CoreApplication.h"
#include "speech/Speaker.h"
#include "support/FakeScreenReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace vantora {
namespace {

using testing::FakeScreenReader;
using testing::PrivateSpeechDispatcher;
using Channel = Line::Channel;

// Qt's timers count whole milliseconds.
constexpr double timerRounding = 0.001;

const std::string longLine = "This sentence is long enough to keep the voice busy for a few seconds at least.";

TEST(DispatcherMappingTest, RateAndPitchMapOntoTheServiceRange) {
    const std::pair<float, int> rates[] = {{-100, -100}, {-50, -50}, {0, 0}, {60, 60}, {100, 100}, {250, 100}};
    for (const auto& [rate, expected] : rates) EXPECT_EQ(SpeechDispatcherSynthesizer::dispatcherRate(rate), expected);
    const std::pair<float, int> pitches[] = {{0.5f, -100}, {0.875f, -19}, {1.0f, 0}, {1.2f, 26}, {2.0f, 100},
                                             {8.0f, 100}, {0.0f, 0}};
    for (const auto& [multiplier, expected] : pitches) {
        EXPECT_EQ(SpeechDispatcherSynthesizer::dispatcherPitch(multiplier), expected) << multiplier;
    }
}

// A real synthesizer against a private speech-dispatcher, with a speaker on
// top and a recorder of what the service reported, with times.
class DispatcherTest : public ::testing::Test {
protected:
    struct Event {
        std::string kind;
        std::string text;
        double at;
    };

    void SetUp() override {
        testing::coreApplication();
        // ./test installs speech-dispatcher: not starting it is a failure.
        ASSERT_TRUE(server.started()) << server.problem();
        build(testing::privateDispatcherOptions());
    }

    // A synthesizer with these options and a speaker on top, both recorded.
    void build(const SpeechDispatcherSynthesizer::Options& chosen) {
        speaker.reset();
        synth = std::make_unique<SpeechDispatcherSynthesizer>(scheduler, chosen);
        speaker = std::make_unique<Speaker>(*synth, reader, scheduler, Words::of(Words::Profile::linuxDesktop));
        speaker->status.add([this](const std::string& text) { statuses.push_back(text); });
        const auto finished = synth->onFinished;
        const auto cancelled = synth->onCancelled;
        synth->onStarted = [this](UtteranceId id) { note("begin", id); };
        synth->onFinished = [this, finished](UtteranceId id) {
            note("end", id);
            finished(id);
        };
        synth->onCancelled = [this, cancelled](UtteranceId id) {
            note("cancel", id);
            cancelled(id);
        };
    }

    // What speak() costs the main thread is measured in bench/speech.
    UtteranceId say(const std::string& text, bool interrupt = false) {
        speaker->speak(Line{.text = text, .channel = Channel::event, .interrupt = interrupt});
        textOf[lastId + 1] = text;
        return ++lastId;
    }

    void note(const char* kind, UtteranceId id) { events.push_back({kind, textOf[id], scheduler.now()}); }

    // Runs the event loop until the condition holds or the time is up.
    bool runUntil(const std::function<bool()>& condition, double seconds) {
        const double end = scheduler.now() + seconds;
        while (!condition()) {
            if (scheduler.now() > end) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    const Event* find(const std::string& kind, const std::string& text) const {
        for (const Event& event : events) {
            if (event.kind == kind && event.text == text) return &event;
        }
        return nullptr;
    }

    std::vector<std::string> texts(const std::string& kind) const {
        std::vector<std::string> found;
        for (const Event& event : events) {
            if (event.kind == kind) found.push_back(event.text);
        }
        return found;
    }

    bool silent() const { return !synth->isSpeaking(); }

    PrivateSpeechDispatcher server;
    QtScheduler scheduler;
    FakeScreenReader reader;
    std::unique_ptr<SpeechDispatcherSynthesizer> synth;
    std::unique_ptr<Speaker> speaker;
    std::map<UtteranceId, std::string> textOf;
    UtteranceId lastId = 0;
    std::vector<Event> events;
    std::vector<std::string> statuses;
};

TEST_F(DispatcherTest, LinesAreSpokenInOrder) {
    say("One.");
    say(longLine);
    say("Three.");
    ASSERT_TRUE(runUntil([this] { return silent(); }, 30));
    EXPECT_EQ(texts("end"), (std::vector<std::string>{"One.", longLine, "Three."}));
    // The service may skip a line's start notice; its end always comes.
    const Event* begin = find("begin", longLine);
    ASSERT_NE(begin, nullptr);
    EXPECT_LT(begin, find("end", longLine));
    EXPECT_LT(find("end", "One."), begin);
    EXPECT_NE(synth->voiceName().find("espeak-ng"), std::string::npos) << synth->voiceName();
}

TEST_F(DispatcherTest, InterruptingLineCutsThePreviousOneAndIsSpoken) {
    say(longLine);
    ASSERT_TRUE(runUntil([this] { return find("begin", longLine) != nullptr; }, 30));
    say("Cut in.", true);
    ASSERT_TRUE(runUntil([this] { return find("end", "Cut in.") != nullptr; }, 30));
    EXPECT_NE(find("cancel", longLine), nullptr);
    EXPECT_EQ(find("end", longLine), nullptr);
}

TEST_F(DispatcherTest, WaitEndsAtTheLaterOfMinimumAndEndPlusGrace) {
    struct Case {
        std::string text;
        double minimum;
    };
    const Case cases[] = {{longLine, 1.0}, {"Yes.", 1.8}};
    for (const Case& c : cases) {
        events.clear();
        say(c.text, true);
        const double start = scheduler.now();
        double doneAt = -1;
        speaker->afterSpeech(c.text, c.minimum, [&] { doneAt = scheduler.now(); });
        ASSERT_TRUE(runUntil([&] { return doneAt >= 0; }, 30)) << c.text;
        const Event* end = find("end", c.text);
        ASSERT_NE(end, nullptr) << c.text;
        // Real timers are only ever late, by as much as the machine is busy:
        // the exact times are the manual clock's to check (SpeakerTest).
        EXPECT_GT(doneAt, end->at) << c.text;
        EXPECT_GE(doneAt, start + c.minimum - timerRounding) << c.text;
        if (end->at >= start + c.minimum) {
            EXPECT_GE(doneAt, end->at + Speaker::heardGrace - timerRounding) << c.text;
        }
    }
}

TEST_F(DispatcherTest, ServiceHearsExactlyTheLinesTheLevelLetsThrough) {
    const auto before = server.saidTexts().size();
    speaker->speak(Line{.text = "nav", .channel = Channel::nav, .interrupt = false});
    speaker->speak(Line{.text = "help", .channel = Channel::help, .interrupt = false});
    speaker->level = C::speechEssential;
    speaker->speak(Line{.text = "help2", .channel = Channel::help, .interrupt = false});
    speaker->speak(Line{.text = "event", .channel = Channel::event, .interrupt = false});
    speaker->level = C::speechNone;
    speaker->speak(Line{.text = "event2", .channel = Channel::event, .interrupt = false});
    speaker->speak(Line{.text = "answer", .channel = Channel::answer, .interrupt = false});
    ASSERT_TRUE(runUntil([this] { return silent(); }, 30));
    const auto said = server.saidTexts();
    EXPECT_EQ(std::vector<std::string>(said.begin() + static_cast<long>(before), said.end()),
              (std::vector<std::string>{"nav", "help", "event", "answer"}));
}

// The connection opens at the rate and pitch chosen for it; a line at another
// voice sets its own first, and the next line at the opening voice sets it back.
TEST_F(DispatcherTest, EveryLineIsSpokenAtItsOwnRateAndPitch) {
    auto chosen = testing::privateDispatcherOptions();
    chosen.rate = 40;
    chosen.pitch = 1.2f;
    build(chosen);
    const struct {
        std::string text;
        float rate;
        float pitch;
        int serviceRate;
        int servicePitch;
    } lines[] = {
        {"At the opening voice.", 40, 1.2f, 40, 26},
        {"Slower and lower.", -30, 0.875f, -30, -19},
        {"Only faster.", 60, 0.875f, 60, -19},
        {"Back at the opening voice.", 40, 1.2f, 40, 26},
    };
    const auto before = server.said().size();
    for (const auto& line : lines) synth->speak(line.text, line.rate, line.pitch);
    ASSERT_TRUE(runUntil([this] { return silent(); }, 30));
    const auto said = server.said();
    ASSERT_EQ(said.size() - before, std::size(lines));
    for (std::size_t index = 0; index < std::size(lines); ++index) {
        const auto& heard = said[before + index];
        EXPECT_EQ(heard.text, lines[index].text);
        EXPECT_EQ(heard.rate, lines[index].serviceRate) << heard.text;
        EXPECT_EQ(heard.pitch, lines[index].servicePitch) << heard.text;
    }
}

// What goes wrong with the service: done to it in the middle of a sentence,
// or, with the service not running, to libspeechd's attempt to start it
// (SPEECHD_CMD names the program libspeechd starts).
enum class Trouble { stopped, killed, absent, notInstalled, refusesToStart, hangsOnStart };

class DispatcherTroubleTest : public DispatcherTest, public ::testing::WithParamInterface<Trouble> {
protected:
    void TearDown() override { unsetenv("SPEECHD_CMD"); }

    // Lets the synthesizer try to start the service with this command.
    void startWith(const std::string& command) {
        setenv("SPEECHD_CMD", command.c_str(), 1);
        auto chosen = testing::privateDispatcherOptions();
        chosen.autospawn = true;
        build(chosen);
    }
};

bool failsToStart(Trouble trouble) {
    return trouble == Trouble::notInstalled || trouble == Trouble::refusesToStart || trouble == Trouble::hangsOnStart;
}

TEST_P(DispatcherTroubleTest, NeverHangsAndSpeechComesBack) {
    const Trouble trouble = GetParam();
    if (trouble == Trouble::absent || failsToStart(trouble)) server.kill();
    if (trouble == Trouble::notInstalled) startWith("/nonexistent/speech-dispatcher");
    if (trouble == Trouble::refusesToStart) startWith(VANTORA_REFUSING_SPEECHD);
    if (trouble == Trouble::hangsOnStart) startWith(VANTORA_HANGING_SPEECHD);
    say(longLine);
    if (trouble == Trouble::stopped || trouble == Trouble::killed) {
        ASSERT_TRUE(runUntil([this] { return find("begin", longLine) != nullptr; }, 30));
        if (trouble == Trouble::stopped) server.pause();
        if (trouble == Trouble::killed) server.kill();
    }
    bool waited = false;
    speaker->afterSpeech(longLine, 0.5, [&] { waited = true; });
    say("While in trouble.", true);
    say("Still in trouble.");
    EXPECT_TRUE(runUntil([&] { return waited && silent(); }, 30)) << "a pending wait still completes";
    EXPECT_EQ(statuses, (std::vector<std::string>{longLine, "While in trouble.", "Still in trouble."}));

    if (trouble == Trouble::stopped) {
        server.resume();
    } else {
        ASSERT_TRUE(server.restart());
    }
    // The first line after the service is back may be refused while the old
    // connection is given up; a later one is spoken.
    for (int attempt = 0; attempt < 20 && find("end", "Back again.") == nullptr; ++attempt) {
        say("Back again.");
        runUntil([this] { return silent(); }, 10);
        runUntil([] { return false; }, 0.5);
    }
    EXPECT_NE(find("end", "Back again."), nullptr);
}

std::string troubleName(const ::testing::TestParamInfo<Trouble>& info) {
    switch (info.param) {
        case Trouble::stopped: return "Stopped";
        case Trouble::killed: return "Killed";
        case Trouble::absent: return "Absent";
        case Trouble::notInstalled: return "NotInstalled";
        case Trouble::refusesToStart: return "RefusesToStart";
        case Trouble::hangsOnStart: return "HangsOnStart";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Troubles, DispatcherTroubleTest,
                         ::testing::Values(Trouble::stopped, Trouble::killed, Trouble::absent, Trouble::notInstalled,
                                           Trouble::refusesToStart, Trouble::hangsOnStart),
                         troubleName);

}  // namespace
}  // namespace vantora
