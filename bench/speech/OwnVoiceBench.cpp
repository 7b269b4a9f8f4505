// How soon a line starts to sound: from speak() to the own voice's first
// samples queued on its OpenAL stream, and, for comparison, from speak() to
// the line's entry in a private speech-dispatcher's protocol log. Each line
// interrupts the one before, as moving through a list does.
#include "base/Scheduler.h"
#include "speech/espeak/EspeakSynthesizer.h"
#include "speech/spd/SpeechDispatcherSynthesizer.h"
#ifdef VANTORA_BENCH_PRIVATE_SPEECHD
#include "PrivateSpeechDispatcher.h"
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vantora;
using Clock = std::chrono::steady_clock;

// Runs nothing: only the voices' own threads work.
class IdleScheduler final : public Scheduler {
public:
    double now() const override { return 0; }
    TimerId after(double, std::function<void()>) override { return ++last; }
    void cancel(TimerId) override {}
    void post(std::function<void()>) override {}

private:
    TimerId last = 0;
};

std::string lineNumber(int index) { return "Texas. " + std::to_string(index) + " of 56."; }

void report(benchmark::State& state, std::vector<double> millis) {
    std::sort(millis.begin(), millis.end());
    const auto at = [&](double fraction) { return millis[static_cast<std::size_t>(fraction * (millis.size() - 1))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = millis.back();
}

// The own voice, and how long a line takes to its first queued samples.
class TimedOwnVoice {
public:
    TimedOwnVoice() {
        voice.firstSamplesQueued = [this](UtteranceId id) {
            std::lock_guard guard(lock);
            lastQueued = id;
            queued.notify_all();
        };
    }

    double speakAndWait(int index) {
        const auto start = Clock::now();
        voice.stopImmediately();
        const UtteranceId id = voice.speak(lineNumber(index), voice.rates().normal, 1);
        std::unique_lock guard(lock);
        queued.wait(guard, [&] { return lastQueued == id; });
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }

    IdleScheduler scheduler;
    EspeakSynthesizer voice{scheduler, EspeakSynthesizer::Options{}};

private:
    std::mutex lock;
    std::condition_variable queued;
    UtteranceId lastQueued = 0;
};

void ownVoiceFirstSamples(benchmark::State& state) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    TimedOwnVoice timed;
    // The very first line also starts the engine and opens the device.
    state.counters["cold_ms"] = timed.speakAndWait(0);
    {
        // Readied when the service was found missing, as the program does.
        TimedOwnVoice readied;
        readied.voice.prepare();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        state.counters["readied_first_ms"] = readied.speakAndWait(0);
    }
    const auto speakAndWait = [&](int index) { return timed.speakAndWait(index); };
    std::vector<double> millis;
    int index = 1;
    for (auto _ : state) {
        const double took = speakAndWait(index++ % 56 + 1);
        millis.push_back(took);
        state.SetIterationTime(took / 1000);
    }
    report(state, millis);
}

BENCHMARK(ownVoiceFirstSamples)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

#ifdef VANTORA_BENCH_PRIVATE_SPEECHD
// Waits until the text shows in the log after the given offset; returns the
// offset after it.
std::streamoff awaitLogged(const std::string& path, std::streamoff from, const std::string& text) {
    for (;;) {
        std::ifstream log(path);
        log.seekg(from);
        std::string tail((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        const auto at = tail.find("|" + text);
        if (at != std::string::npos) return from + static_cast<std::streamoff>(at + text.size());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void speechDispatcherLogged(benchmark::State& state) {
    testing::PrivateSpeechDispatcher server;
    if (!server.started()) {
        state.SkipWithError(server.problem().c_str());
        return;
    }
    IdleScheduler scheduler;
    SpeechDispatcherSynthesizer::Options options;
    options.autospawn = false;
    options.volume = -100;
    SpeechDispatcherSynthesizer voice(scheduler, options);
    voice.prepare();
    std::streamoff offset = 0;
    const auto speakAndWait = [&](int index) {
        const std::string text = lineNumber(index);
        const auto start = Clock::now();
        voice.stopImmediately();
        voice.speak(text, 0, 1);
        offset = awaitLogged(server.protocolLog(), offset, text);
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    state.counters["cold_ms"] = speakAndWait(0);
    std::vector<double> millis;
    int index = 1;
    for (auto _ : state) {
        const double took = speakAndWait(index++ % 56 + 1);
        millis.push_back(took);
        state.SetIterationTime(took / 1000);
    }
    report(state, millis);
}

BENCHMARK(speechDispatcherLogged)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
