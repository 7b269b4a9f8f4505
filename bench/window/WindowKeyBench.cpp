// From a key event entering the list to the line handed to speech-dispatcher's
// worker and the sound's play call, with the real window, speaker, speech
// adapter, sounds and mixer (a loopback device: nothing is heard).
#include "base/Words.h"
#include "base/Paths.h"
#include "base/qt/QtScheduler.h"
#include "nav/Navigator.h"
#include "settings/Settings.h"
#include "sound/Sounds.h"
#include "sound/ffmpeg/FfmpegDecoder.h"
#include "sound/openal/OpenAlOutput.h"
#include "speech/Speaker.h"
#include "speech/spd/SpeechDispatcherSynthesizer.h"
#include "support/ScratchFolder.h"
#include "support/ShippedData.h"
#include "window/ListTable.h"
#include "window/MainWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace vantora {
namespace {

using Clock = std::chrono::steady_clock;

class SilentReader final : public ScreenReader {
public:
    bool isRunning() const override { return false; }
    void setChangeHandler(std::function<void()>) override {}
    void announce(const std::string&, int) override {}
};

// The real mixer, noting when a sound is played.
class TimedOutput final : public AudioOutput {
public:
    bool open() override { return real.open(); }
    void close() override { real.close(); }
    bool connected() const override { return real.connected(); }
    std::optional<BufferId> upload(const PcmBuffer& buffer) override { return real.upload(buffer); }
    std::optional<PlayerId> addPlayer() override { return real.addPlayer(); }
    void setGain(PlayerId player, float gain) override { real.setGain(player, gain); }
    void play(PlayerId player, BufferId buffer, bool loop) override {
        real.play(player, buffer, loop);
        if (!loop) played = Clock::now();
    }
    void loop(PlayerId player, std::shared_ptr<SoundStream> stream) override { real.loop(player, std::move(stream)); }
    void refill() override { real.refill(); }
    void stop(PlayerId player) override { real.stop(player); }
    bool isPlaying(PlayerId player) const override { return real.isPlaying(player); }

    Clock::time_point played;

private:
    OpenAlOutput real{OpenAlOutput::Device::loopback};
};

double micros(Clock::duration span) { return std::chrono::duration<double, std::micro>(span).count(); }

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

void keyToSpeechAndSound(benchmark::State& state) {
    // No service at this address: the worker refuses lines after the hand-over,
    // which does not touch the measured path.
    setenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent/vantora-bench.sock", 1);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program runs: exposed to screen readers, so every move also
    // reaches the accessibility bus when there is one.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    static int argc = 1;
    static char name[] = "window_key_bench";
    static char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    testing::ScratchFolder scratch;
    Paths::setDataDirOverride(scratch.path());

    QtScheduler scheduler;
    SpeechDispatcherSynthesizer::Options options;
    options.autospawn = false;
    SpeechDispatcherSynthesizer synth(scheduler, options);
    SilentReader reader;
    Speaker speaker(synth, reader, scheduler, Words::of(Words::defaultProfile));
    Clock::time_point handed;
    speaker.spoken = [&](const std::string&, const std::string&) { handed = Clock::now(); };
    FfmpegDecoder decoder;
    TimedOutput output;
    Sounds sounds(decoder, output, scheduler);
    sounds.userDir = "";
    sounds.bundleDir = std::string(VANTORA_RESOURCE_SOURCE_DIR) + "/sounds";
    sounds.load();
    sounds.start(0);
    Settings settings(scratch.file("settings.json"), false);
    Navigator navigator(testing::shippedData(), settings, Words::of(Words::defaultProfile));
    MainWindow window(navigator, speaker, sounds, settings);
    window.showAndFocus();
    navigator.start();
    navigator.openFromMain(Screen::allStates);
    for (int step = 0; step < 20; ++step) navigator.handle(Key::of(Key::Kind::down));
    QApplication::processEvents();

    std::vector<double> toSpeech, toSound, whole;
    bool down = true;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, down ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, down ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        down = !down;
        const Clock::time_point start = Clock::now();
        QApplication::sendEvent(&window.listScroll(), &press);
        const Clock::time_point end = Clock::now();
        toSpeech.push_back(micros(handed - start));
        toSound.push_back(micros(output.played - start));
        whole.push_back(micros(end - start));
        state.PauseTiming();
        QApplication::sendEvent(&window.listScroll(), &release);
        QApplication::processEvents();  // painting and deferred work, as the event loop would
        state.ResumeTiming();
    }
    state.counters["speech_p50_us"] = percentile(toSpeech, 0.50);
    state.counters["speech_p99_us"] = percentile(toSpeech, 0.99);
    state.counters["sound_p50_us"] = percentile(toSound, 0.50);
    state.counters["sound_p99_us"] = percentile(toSound, 0.99);
    state.counters["whole_p99_us"] = percentile(whole, 0.99);
    state.counters["whole_max_us"] = percentile(whole, 1.0);
    Paths::setDataDirOverride("");
}

BENCHMARK(keyToSpeechAndSound)->Iterations(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantora

BENCHMARK_MAIN();
