// The main thread's cost from Speaker::speak() to the line being queued for
// speech-dispatcher's worker thread, with the real adapter.
#include "base/Scheduler.h"
#include "speech/Speaker.h"
#include "speech/spd/SpeechDispatcherSynthesizer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

using namespace vantora;

// Runs nothing: the bench measures only the caller's side.
class IdleScheduler final : public Scheduler {
public:
    double now() const override { return 0; }
    TimerId after(double, std::function<void()>) override { return ++last; }
    void cancel(TimerId) override {}
    void post(std::function<void()>) override {}

private:
    TimerId last = 0;
};

class SilentReader final : public ScreenReader {
public:
    bool isRunning() const override { return false; }
    void setChangeHandler(std::function<void()>) override {}
    void announce(const std::string&, int) override {}
};

void speakCost(benchmark::State& state) {
    // No service at this address: the worker refuses lines after the call
    // returns, which does not touch the measured path.
    setenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent/vantora-bench.sock", 1);
    IdleScheduler scheduler;
    SilentReader reader;
    SpeechDispatcherSynthesizer::Options options;
    options.autospawn = false;
    SpeechDispatcherSynthesizer synth(scheduler, options);
    Speaker speaker(synth, reader, scheduler, Words::of(Words::Profile::linuxDesktop));
    const bool interrupt = state.range(0) != 0;
    const Line line{.text = "Texas. 44 of 56.", .channel = Line::Channel::nav, .interrupt = interrupt};
    std::vector<double> micros;
    micros.reserve(1 << 20);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        speaker.speak(line);
        const auto took = std::chrono::steady_clock::now() - start;
        micros.push_back(std::chrono::duration<double, std::micro>(took).count());
    }
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double fraction) { return micros[static_cast<std::size_t>(fraction * (micros.size() - 1))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.back();
}

BENCHMARK(speakCost)->Arg(0)->Arg(1)->ArgName("interrupt")->Iterations(200000);

}  // namespace

BENCHMARK_MAIN();
