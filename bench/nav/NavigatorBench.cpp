#include "data/StateData.h"
#include "nav/Navigator.h"
#include "settings/Settings.h"

#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

using namespace vantora;

// A host that takes every call and does nothing, so only the navigator's own
// work (state change plus the wording of its announcement) is measured.
class QuietHost final : public NavigatorHost {
public:
    void speak(const Line& line) override { benchmark::DoNotOptimize(line.text.data()); }
    void play(const std::string&) override {}
    void screenDidChange() override {}
    void cursorDidMove() override {}
    void rowsDidChange() override {}
    void rowsRelabelled() override {}
    void cardDidChange() override {}
    void appearanceDidChange() override {}
    void volumesDidChange() override {}
    void afterSpeech(const std::string&, double, std::function<void()>) override {}
    void cancelAfterSpeech() override {}
    void checkForUpdates() override {}
    void quitApp() override {}
    bool voiceOverMode() const override { return false; }
    std::vector<std::string> availableVoices() const override { return {"system"}; }
    std::string currentVoice() const override { return "system"; }
    void setVoice(const std::string&) override {}
};

const StateData& shippedData() {
    static const StateData data = *StateData::load(std::string(VANTORA_RESOURCE_SOURCE_DIR) + "/states.json");
    return data;
}

struct Bench {
    Settings settings{(std::filesystem::temp_directory_path() / "vantora-bench-settings.json").string(), false};
    std::shared_ptr<QuietHost> host = std::make_shared<QuietHost>();
    Navigator navigator{shippedData(), settings, Words::of(Words::Profile::linuxDesktop),
                        std::make_shared<StandardRandom>(1)};
    Bench() {
        navigator.setHost(host);
        navigator.start();
    }
};

void keyPressInAllEntries(benchmark::State& state) {
    Bench bench;
    bench.navigator.openFromMain(Screen::allStates);
    int step = 1;
    for (auto _ : state) {
        bench.navigator.handle(Key::of(step > 0 ? Key::Kind::down : Key::Kind::up));
        if (bench.navigator.menu->index() == 55 || bench.navigator.menu->index() == 0) step = -step;
    }
}
BENCHMARK(keyPressInAllEntries);

void typingIntoAllEntries(benchmark::State& state) {
    Bench bench;
    bench.navigator.openFromMain(Screen::allStates);
    for (auto _ : state) {
        bench.navigator.handle(Key::typed("n"));
        bench.navigator.handle(Key::of(Key::Kind::backspace));
    }
}
BENCHMARK(typingIntoAllEntries);

void buildingAllEntriesMenu(benchmark::State& state) {
    Bench bench;
    for (auto _ : state) benchmark::DoNotOptimize(bench.navigator.build(Screen::allStates));
}
BENCHMARK(buildingAllEntriesMenu);

void buildingSettingsMenu(benchmark::State& state) {
    Bench bench;
    for (auto _ : state) benchmark::DoNotOptimize(bench.navigator.build(Screen::settings));
}
BENCHMARK(buildingSettingsMenu);

}  // namespace
