#include "shell/WindowLaunch.h"

#include "base/Paths.h"
#include "base/Words.h"
#include "base/qt/QtScheduler.h"
#include "data/StateData.h"
#include "nav/Navigator.h"
#include "settings/Settings.h"
#include "shell/KeyMonitor.h"
#include "sound/Sounds.h"
#include "sound/ffmpeg/FfmpegDecoder.h"
#include "sound/openal/OpenAlOutput.h"
#include "speech/Speaker.h"
#include "speech/atspi/AtspiScreenReader.h"
#include "speech/spd/SpeechDispatcherSynthesizer.h"
#include "window/MainWindow.h"

#include <QApplication>
#include <QMessageBox>

#include <memory>
#include <thread>

namespace vantora::WindowLaunch {

int run(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantora"));
    QApplication::setQuitOnLastWindowClosed(false);

    auto data = StateData::load();
    if (!data) {
        QMessageBox::critical(nullptr, QStringLiteral("Vantora"), QString::fromStdString(data.error().description));
        return 1;
    }
    Paths::ensureDataDir();
    Settings settings;
    QtScheduler scheduler;

    SpeechDispatcherSynthesizer synth(scheduler, {});
    synth.prepare();
    // The announcement label belongs in the window; the window adopts it.
    auto* announcer = new QWidget;
    AtspiScreenReader reader(announcer);
    Speaker speaker(synth, reader, scheduler, Words::current());
    speaker.preferred = settings.speechMode;

    FfmpegDecoder decoder;
    OpenAlOutput output;
    Sounds sounds(decoder, output, scheduler);
    sounds.userDir = Paths::userSounds();
    sounds.bundleDir = Paths::bundledSounds();
    sounds.setMusicVolume(settings.musicVolume);
    sounds.setSoundVolume(settings.soundVolume);

    Navigator navigator(*data, settings, Words::current());
    MainWindow window(navigator, speaker, sounds, settings);
    window.adopt(announcer);
    speaker.voiceOverChanged.add([&navigator](bool) { navigator.voicesChanged(); });
    application.installEventFilter(new KeyMonitor(window));

    // Decoding takes a moment: it runs beside the event loop and the sounds
    // start back on the main thread.
    std::jthread loader([&sounds, &scheduler] {
        auto loaded = std::make_shared<Sounds::Library>(sounds.load());
        scheduler.post([&sounds, loaded] {
            sounds.use(std::move(*loaded));
            sounds.start();
        });
    });

    window.showAndFocus();
    navigator.start();
    const int status = QApplication::exec();
    loader.join();
    return status;
}

}  // namespace vantora::WindowLaunch
