#include "speech/FallbackRouter.h"

#include "LoopbackEar.h"
#include "PrivateDispatcherOptions.h"
#include "PrivateSpeechDispatcher.h"
#include "base/qt/QtScheduler.h"
#include "support/qt/CoreApplication.h"
#include "speech/Speaker.h"
#include "speech/SpeechTexts.h"
#include "speech/espeak/EspeakSynthesizer.h"
#include "speech/spd/SpeechDispatcherSynthesizer.h"
#include "support/FakeScreenReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace vantora {
namespace {

using testing::FakeScreenReader;
using testing::LoopbackEar;
using testing::PrivateSpeechDispatcher;
using Texts = std::vector<std::string>;
using Channel = Line::Channel;

const std::string longLine = "This sentence is long enough to keep the voice busy for a few seconds at least.";

// Passes everything on to a voice and notes the texts it was given and
// which of them it finished.
class RecordingVoice final : public Synthesizer {
public:
    explicit RecordingVoice(Synthesizer& voice) : voice(voice) {
        voice.onStarted = [this](UtteranceId id) {
            if (onStarted) onStarted(id);
        };
        voice.onFinished = [this](UtteranceId id) {
            finished.push_back(textOf[id]);
            if (onFinished) onFinished(id);
        };
        voice.onCancelled = [this](UtteranceId id) {
            if (onCancelled) onCancelled(id);
        };
    }

    UtteranceId speak(const std::string& text, float rate, float pitch) override {
        handed.push_back(text);
        const UtteranceId id = voice.speak(text, rate, pitch);
        textOf[id] = text;
        return id;
    }
    void stopImmediately() override { voice.stopImmediately(); }
    bool isSpeaking() const override { return voice.isSpeaking(); }
    bool isPaused() const override { return voice.isPaused(); }
    RateRange rates() const override { return voice.rates(); }
    std::string voiceName() const override { return voice.voiceName(); }

    Texts handed;
    Texts finished;

private:
    Synthesizer& voice;
    std::map<UtteranceId, std::string> textOf;
};

enum class Trouble { stopped, killed, absent };

// The program's voices as it builds them: speech-dispatcher (a private one)
// and the own voice on a loopback device, the router and a speaker on top.
class FallbackWithServiceTest : public ::testing::TestWithParam<Trouble> {
protected:
    void SetUp() override {
        testing::coreApplication();
        ASSERT_TRUE(server.started()) << server.problem();
        router.onStarted = [this](UtteranceId) { ++starts; };
    }

    static EspeakSynthesizer::Options loopback() {
        EspeakSynthesizer::Options chosen;
        chosen.device = OpenAlStream::Device::loopback;
        return chosen;
    }

    void say(const std::string& text, bool interrupt = false) {
        speaker.speak(Line{.text = text, .channel = Channel::event, .interrupt = interrupt}); }

    bool runUntil(const std::function<bool()>& condition, double seconds) {
        const double end = scheduler.now() + seconds;
        while (!condition()) {
            if (scheduler.now() > end) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    bool serviceHeard(const std::string& text) const { return std::ranges::count(server.saidTexts(), text) > 0; }

    PrivateSpeechDispatcher server;
    QtScheduler scheduler;
    SpeechDispatcherSynthesizer system{scheduler, testing::privateDispatcherOptions()};
    EspeakSynthesizer espeak{scheduler, loopback()};
    RecordingVoice own{espeak};
    FallbackRouter router{system, own, scheduler};
    FakeScreenReader reader;
    Speaker speaker{router, reader, scheduler, Words::of(Words::Profile::linuxDesktop)};
    LoopbackEar ear{[this](std::size_t frames) { return espeak.render(frames); }};
    int starts = 0;
};

TEST_P(FallbackWithServiceTest, EveryLineIsHeardThroughTheTroubleAndSpeechGoesBackToTheService) {
    const Trouble trouble = GetParam();
    if (trouble == Trouble::absent) server.kill();
    say(longLine);
    if (trouble != Trouble::absent) {
        ASSERT_TRUE(runUntil([this] { return starts > 0; }, 30));
        if (trouble == Trouble::stopped) server.pause();
        if (trouble == Trouble::killed) server.kill();
    }
    bool waited = false;
    speaker.afterSpeech(longLine, 0.5, [&] { waited = true; });
    say("While in trouble.", true);
    say("Still in trouble.");
    ASSERT_TRUE(runUntil([&] { return waited && !router.isSpeaking(); }, 60)) << "a pending wait still completes";

    // The notice comes first, once; the lines keep their order.
    const std::string notice = SpeechTexts::ownVoiceNotice() + " ";
    ASSERT_GE(own.handed.size(), 2u);
    EXPECT_TRUE(own.handed.front().starts_with(notice)) << own.handed.front();
    EXPECT_EQ(std::ranges::count_if(own.handed, [&](const std::string& text) { return text.contains(notice); }), 1);
    EXPECT_TRUE(own.finished.back() == "Still in trouble.");
    const auto interrupting = std::ranges::find_if(
        own.finished, [](const std::string& text) { return text.ends_with("While in trouble."); });
    EXPECT_NE(interrupting, own.finished.end());
    EXPECT_GT(ear.audibleBlocks(), 30u) << "the own voice reached the output";

    if (trouble == Trouble::stopped) {
        server.resume();
    } else {
        ASSERT_TRUE(server.restart());
    }
    // The service is asked again at the next line, which the own voice speaks.
    say("Still the own voice.");
    ASSERT_TRUE(runUntil([this] { return !router.usingOwnVoice(); }, 30));
    say("Back again.");
    ASSERT_TRUE(runUntil([this] { return serviceHeard("Back again."); }, 30));
    const std::size_t quietFrom = ear.mark();
    EXPECT_TRUE(runUntil([this] { return !router.isSpeaking(); }, 30));
    EXPECT_EQ(ear.audibleBlocks(quietFrom), 0u) << "the own voice falls silent";
    EXPECT_EQ(std::ranges::count(own.handed, "Back again."), 0);
}

std::string troubleName(const ::testing::TestParamInfo<Trouble>& info) {
    switch (info.param) {
        case Trouble::stopped: return "Stopped";
        case Trouble::killed: return "Killed";
        case Trouble::absent: return "Absent";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Troubles, FallbackWithServiceTest,
                         ::testing::Values(Trouble::stopped, Trouble::killed, Trouble::absent), troubleName);

}  // namespace
}  // namespace vantora
