#include "settings/Settings.h"
#include "settings/SettingsJson.h"

#include "base/Words.h"
#include "nav/Navigator.h"
#include "support/RecordingHost.h"
#include "support/ScratchFolder.h"
#include "support/ShippedData.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using vantora::Settings;
using vantora::testing::ScratchFolder;

// Reading a file as the program writes it, from bytes to values.
void readSettings(benchmark::State& state) {
    const std::string text = vantora::SettingsJson::format(Settings("/nonexistent", false).dictionary());
    for (auto _ : state) {
        Settings settings("/nonexistent", false);
        settings.apply(*vantora::SettingsJson::parseObject(text));
        benchmark::DoNotOptimize(settings.textSize);
    }
}
BENCHMARK(readSettings);

// One save on the disk of the temporary folder until it is there: write,
// flush, rename, flush the folder, on the writer's thread.
void saveSettings(benchmark::State& state) {
    const ScratchFolder folder;
    Settings settings(folder.file("settings.json"), false);
    for (auto _ : state) {
        settings.speechRate = settings.speechRate % 10 + 1;
        benchmark::DoNotOptimize(settings.save());
        benchmark::DoNotOptimize(settings.flush());
    }
}
BENCHMARK(saveSettings)->Unit(benchmark::kMillisecond);

// A held volume key: every auto-repeat step changes the music volume through
// the navigator, which saves the settings at once. What is measured is the
// main thread's whole step, from the key to the spoken confirmation, with the
// settings file on the disk of the temporary folder.
void heldVolumeKeyStep(benchmark::State& state) {
    const ScratchFolder folder;
    Settings settings(folder.file("settings.json"), false);
    const auto host = std::make_shared<vantora::testing::RecordingHost>();
    vantora::Navigator navigator(vantora::testing::shippedData(), settings, vantora::Words::of(vantora::Words::Profile::linuxDesktop),
                                std::make_shared<vantora::StandardRandom>(1));
    navigator.setHost(host);
    int step = 1;
    for (auto _ : state) {
        navigator.adjustMusic(step);
        if (settings.musicVolume >= 0.9 || settings.musicVolume <= 0.1) step = -step;
        host->events.clear();
    }
}
BENCHMARK(heldVolumeKeyStep)->Unit(benchmark::kMicrosecond);

// Loading at start: open, read, parse and apply a file padded to 4 KB.
void loadPaddedFile(benchmark::State& state) {
    const ScratchFolder folder;
    const std::string padding(4096, ' ');
    const std::string path = folder.write("settings.json", "{" + padding + R"("text_size": 2})");
    for (auto _ : state) benchmark::DoNotOptimize(Settings(path).textSize);
}
BENCHMARK(loadPaddedFile);

}  // namespace
