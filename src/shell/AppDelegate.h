#pragma once

#include "base/Lifetime.h"
#include "base/Paths.h"
#include "base/Words.h"
#include "base/qt/QtScheduler.h"
#include "data/StateData.h"
#include "sound/plugin/DecoderPlugin.h"
#include "sound/plugin/PluginDecoder.h"
#include "update/io/InstalledCopy.h"
#include "update/io/SwapJournal.h"

#include <memory>
#include <optional>
#include <string>
#include <thread>

class QWidget;

namespace vantora {

class AppMenus;
class AtspiScreenReader;
class EspeakSynthesizer;
class FallbackRouter;
class LaunchNotices;
class MainWindow;
class Navigator;
class OneCopy;
class OpenAlOutput;
class QuitFlow;
class QuitSignals;
class ScreenReaderChanges;
class Settings;
class Sounds;
class Speaker;
class SpeechDispatcherSynthesizer;
class SystemContrast;
class UpdateFlow;

// The windowed program around its window: builds every service in a fixed
// order, shows the window, starts the sound in the background, speaks the
// launch notices once the program has settled, checks for updates when asked,
// follows the screen reader,
// the desktop's contrast and the program coming back to the front, and says
// goodbye when quitting. Main thread only, apart from loading the sounds.
class AppDelegate {
public:
    AppDelegate();
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // Runs the launch. An exit status means the program must end at once
    // (another copy took over, or the entries file could not be read).
    std::optional<int> launch();
    // The program is about to end normally.
    void willTerminate();
    // Asks the program to quit: the goodbye first, then the end. SIGTERM,
    // SIGHUP and SIGINT ask the same way, without the goodbye.
    void requestQuit();

private:
    bool handedOverToRunningCopy();
    void quitOnSignal();
    bool finishSwapAtStart();
    bool undoFailedUpdate();
    void afterWindowShown();
    void confirmUpdate();
    bool loadData();
    void makeSpeaker();
    void makeSounds();
    void makeWindow();
    void makeUpdateFlow();
    void installKeyMonitor();
    void observe();
    void loadSoundsInBackground();
    void soundsLoaded();
    void afterLaunchMessages();
    void voiceOverChanged(bool running);
    void becameActive();
    void comeForward();
    void speakEvent(const std::string& text, bool interrupt);

    // Chosen by main() before the application starts.
    const Words& words = Words::current();
    // Found as the program starts, before an update can move it.
    const std::string home = Paths::homeFolder();
    const AppUpdate::RunningCopy runningCopy = AppUpdate::RunningCopy::ofThisProcess(home);
    QtScheduler scheduler;
    double launchedAt = 0;
    double cameForwardAt = -1;
    bool crashedLastTime = false;
    bool homeFolderFound = false;
    bool hasSupportFolder = false;
    std::unique_ptr<QuitSignals> quitSignals;
    // What the record of an update swap told this start.
    AppUpdate::AtStart afterSwap;
    std::unique_ptr<OneCopy> oneCopy;
    std::unique_ptr<Settings> settings;
    std::optional<StateData> data;
    std::unique_ptr<SpeechDispatcherSynthesizer> synth;
    std::unique_ptr<EspeakSynthesizer> ownVoice;
    std::unique_ptr<FallbackRouter> voices;
    std::unique_ptr<AtspiScreenReader> reader;
    QWidget* announcer = nullptr;
    std::unique_ptr<Speaker> speaker;
    PluginDecoder ownSoundsDecoder{PluginDecoder::besideProgram(DecoderPlugin::ownSoundsFileName)};
    PluginDecoder anySoundDecoder{PluginDecoder::besideProgram(DecoderPlugin::anyFormatFileName)};
    std::unique_ptr<OpenAlOutput> output;
    std::unique_ptr<Sounds> sounds;
    std::unique_ptr<SystemContrast> contrast;
    std::unique_ptr<Navigator> navigator;
    std::unique_ptr<MainWindow> main;
    AppMenus* menus = nullptr;
    std::unique_ptr<LaunchNotices> notices;
    std::unique_ptr<QuitFlow> quitFlow;
    std::unique_ptr<UpdateFlow> updateFlow;
    std::unique_ptr<ScreenReaderChanges> readerChanges;
    std::jthread soundLoader;
    std::jthread sessionBusConnector;
    Lifetime lifetime;
};

}  // namespace vantora
