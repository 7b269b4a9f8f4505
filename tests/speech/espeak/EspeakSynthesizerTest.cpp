#include "speech/espeak/EspeakSynthesizer.h"

#include "LoopbackEar.h"
#include "base/qt/QtScheduler.h"
#include "support/qt/CoreApplication.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

namespace vantora {
namespace {

using testing::LoopbackEar;
using Texts = std::vector<std::string>;

const std::string longLine = "This sentence is long enough to keep the voice busy for a few seconds at least.";

std::size_t threadCount() {
    const std::filesystem::path tasks = "/proc/self/task";
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(tasks), {}));
}

TEST(EspeakMappingTest, PitchMultipliersMapOntoTheEnginesRange) {
    const std::pair<float, int> pitches[] = {{0.5f, 0}, {0.875f, 40}, {1.0f, 50}, {1.2f, 63},
                                             {2.0f, 100}, {8.0f, 100}, {0.0f, 50}, {NAN, 50}};
    for (const auto& [multiplier, expected] : pitches) {
        EXPECT_EQ(EspeakSynthesizer::espeakPitch(multiplier), expected) << multiplier;
    }
}

// The real voice on a loopback device, heard at twice real time, with what
// it reported recorded.
class EspeakSynthesizerTest : public ::testing::Test {
protected:
    EspeakSynthesizerTest() {
        testing::coreApplication();
        synth.onStarted = [this](UtteranceId id) { events.push_back("begin " + textOf[id]); };
        synth.onFinished = [this](UtteranceId id) { events.push_back("end " + textOf[id]); };
        synth.onCancelled = [this](UtteranceId id) { events.push_back("cancel " + textOf[id]); };
    }

    static EspeakSynthesizer::Options loopback() {
        EspeakSynthesizer::Options options;
        options.device = OpenAlStream::Device::loopback;
        return options;
    }

    void say(const std::string& text, float rate = 175) { textOf[synth.speak(text, rate, 1)] = text; }

    bool happened(const std::string& event) const { return std::ranges::find(events, event) != events.end(); }
    long indexOf(const std::string& event) const { return std::ranges::find(events, event) - events.begin(); }

    // Runs the event loop until the condition holds or the time is up.
    bool runUntil(const std::function<bool()>& condition, double seconds = 30) {
        const double end = scheduler.now() + seconds;
        while (!condition()) {
            if (scheduler.now() > end) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    void runFor(double seconds) { runUntil([] { return false; }, seconds); }

    QtScheduler scheduler;
    std::size_t threadsBefore = threadCount();
    EspeakSynthesizer synth{scheduler, loopback()};
    std::size_t threadsMade = threadCount();
    LoopbackEar ear{[this](std::size_t frames) { return synth.render(frames); }};
    std::map<UtteranceId, std::string> textOf;
    Texts events;
};

TEST_F(EspeakSynthesizerTest, NothingStartsBeforeTheFirstLineThenLinesAreHeardInOrder) {
    EXPECT_EQ(threadsMade, threadsBefore) << "no worker before the first line";
    synth.prepare();
    say("One.");
    say(longLine);
    say("Three.");
    ASSERT_TRUE(runUntil([this] { return happened("end Three."); }));
    EXPECT_FALSE(synth.isSpeaking());
    EXPECT_LT(indexOf("end One."), indexOf("begin " + longLine));
    EXPECT_LT(indexOf("begin " + longLine), indexOf("end " + longLine));
    EXPECT_LT(indexOf("end " + longLine), indexOf("begin Three."));
    EXPECT_EQ(events.size(), 6u) << "getting ready is no line";
    EXPECT_EQ(std::ranges::count_if(events, [](const std::string& e) { return e.starts_with("cancel"); }), 0);
    // The long line alone holds some seconds of speech.
    EXPECT_GT(ear.audibleBlocks(), 150u);
}

TEST_F(EspeakSynthesizerTest, AStopSilencesTheLineAtOnceAndTheNextLineIsSpoken) {
    say(longLine);
    ASSERT_TRUE(runUntil([this] { return happened("begin " + longLine); }));
    runFor(0.2);
    synth.stopImmediately();
    EXPECT_FALSE(synth.isSpeaking());
    runFor(0.2);
    const std::size_t quietFrom = ear.mark();
    runFor(0.5);
    EXPECT_EQ(ear.audibleBlocks(quietFrom), 0u) << "the rest of the long line is never heard";

    const std::size_t cutInFrom = ear.mark();
    say("Cut in.");
    ASSERT_TRUE(runUntil([this] { return happened("end Cut in."); }));
    EXPECT_GT(ear.audibleBlocks(cutInFrom), 10u);
    EXPECT_TRUE(happened("cancel " + longLine));
    EXPECT_FALSE(happened("end " + longLine));
}

TEST_F(EspeakSynthesizerTest, AFasterRateSpeaksTheSameLineInLessTime) {
    const std::string line = "Texas. Forty four of fifty six.";
    std::map<float, std::size_t> heard;
    for (const float rate : {80.0f, 450.0f}) {
        const std::size_t from = ear.mark();
        events.clear();
        say(line, rate);
        ASSERT_TRUE(runUntil([&] { return happened("end " + line); })) << rate;
        heard[rate] = ear.audibleBlocks(from);
    }
    EXPECT_GT(heard[80.0f], 2 * heard[450.0f]);
    EXPECT_GT(heard[450.0f], 0u);
}

}  // namespace
}  // namespace vantora
