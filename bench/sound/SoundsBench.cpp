// How long decoding every sound the program ships takes, and how much
// resident memory the loaded sounds add once they are also uploaded to the
// mixer (which keeps its own copy).
#include "sound/ffmpeg/FfmpegDecoder.h"
#include "sound/openal/OpenAlOutput.h"
#include "sound/Sounds.h"

#include "support/ManualScheduler.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <string>

namespace vantora {
namespace {

const std::string shippedSounds = std::string(VANTORA_RESOURCE_SOURCE_DIR) + "/sounds";

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

void DecodeEveryShippedSound(benchmark::State& state) {
    FfmpegDecoder decoder;
    OpenAlOutput output{OpenAlOutput::Device::loopback};
    testing::ManualScheduler scheduler;
    for (auto _ : state) {
        Sounds sounds(decoder, output, scheduler);
        sounds.userDir = "";
        sounds.bundleDir = shippedSounds;
        sounds.use(sounds.load());
        benchmark::DoNotOptimize(sounds.musicSeconds());
    }
}
BENCHMARK(DecodeEveryShippedSound)->Unit(benchmark::kMillisecond);

void ResidentMemoryOfLoadedAndStartedSounds(benchmark::State& state) {
    FfmpegDecoder decoder;
    OpenAlOutput output{OpenAlOutput::Device::loopback};
    testing::ManualScheduler scheduler;
    for (auto _ : state) {
        // The libraries' own start-up (code pages, tables, the mixer's
        // device) is not the sounds' cost: pay it before measuring.
        output.open();
        output.close();
        benchmark::DoNotOptimize(decoder.decode(shippedSounds + "/menu_move.m4a", AudioFormat{}));
        const double before = residentMegabytes();
        Sounds sounds(decoder, output, scheduler);
        sounds.userDir = "";
        sounds.bundleDir = shippedSounds;
        sounds.use(sounds.load());
        const double decoded = residentMegabytes();
        sounds.start();
        const double started = residentMegabytes();
        state.counters["decoded_MB"] = decoded - before;
        state.counters["decoded_and_uploaded_MB"] = started - before;
        state.counters["pcm_held_MB"] = double(sounds.musicSeconds() * 44100 * 4) / (1024 * 1024);
    }
}
BENCHMARK(ResidentMemoryOfLoadedAndStartedSounds)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantora

BENCHMARK_MAIN();
