#include "shell/AppDelegate.h"

#include "base/Identity.h"
#include "base/Paths.h"
#include "lifecycle/LaunchNotices.h"
#include "lifecycle/QuitFlow.h"
#include "lifecycle/ScreenReaderChanges.h"
#include "lifecycle/UpdateFlow.h"
#include "lifecycle/UpdateTexts.h"
#include "nav/Navigator.h"
#include "settings/Settings.h"
#include "shell/AppMenus.h"
#include "shell/CrashLog.h"
#include "shell/KeyMonitor.h"
#include "shell/OneCopy.h"
#include "shell/QuitSignals.h"
#include "shell/ShellTexts.h"
#include "shell/StartFailureAlert.h"
#include "shell/SystemContrast.h"
#include "shell/SystemUpdateService.h"
#include "shell/UpdatePanel.h"
#include "sound/Sounds.h"
#include "sound/openal/OpenAlOutput.h"
#include "speech/FallbackRouter.h"
#include "speech/ScreenReaderTimings.h"
#include "speech/Speaker.h"
#include "speech/atspi/AtspiScreenReader.h"
#include "speech/espeak/EspeakSynthesizer.h"
#include "speech/spd/SpeechDispatcherSynthesizer.h"
#include "update/io/Download.h"
#include "update/io/Replace.h"
#include "update/io/SwapJournal.h"
#include "window/MainWindow.h"
#include "wording/SayNumbers.h"

#include <QApplication>
#include <QMessageBox>

#include <thread>

namespace vantora {
namespace {

// When another copy asks this one forward, the window is brought to the
// front and the user is told where they are; the activation that follows is
// the same event and is not answered twice within this time.
constexpr double forwardActivationWindow = 1.0;
// Coming back to the front right after the launch says nothing.
constexpr double quietAfterLaunch = 2.0;
// How long the launch waits to learn whether a screen reader runs, in
// milliseconds.
constexpr int screenReaderLookLimit = 400;
// How long a new copy runs with its window shown before the update counts
// as done and the old copy may go, in seconds.
constexpr double confirmUpdateAfter = 5.0;

}  // namespace

AppDelegate::AppDelegate() : launchedAt(scheduler.now()) {}

// The sound loader is waited for before the sounds go.
AppDelegate::~AppDelegate() {
    if (soundLoader.joinable()) soundLoader.join();
}

std::optional<int> AppDelegate::launch() {
    quitSignals = std::make_unique<QuitSignals>();
    QObject::connect(quitSignals.get(), &QuitSignals::arrived, quitSignals.get(),
                     lifetime.guard([this] { quitOnSignal(); }));
    if (handedOverToRunningCopy()) return 0;
    // The screen-reader lookup needs the session bus; connecting takes a
    // moment that the steps up to it can hide.
    sessionBusConnector = AtspiScreenReader::connectSessionBusAhead();
    // Without a support folder nothing is kept: no marker, no settings file,
    // no updates.
    homeFolderFound = !Paths::dataDir().empty();
    hasSupportFolder = Paths::ensureDataDir();
    if (hasSupportFolder) {
        crashedLastTime = CrashLog::begin(words);
        if (finishSwapAtStart()) {
            willTerminate();
            return 0;
        }
    }
    settings = std::make_unique<Settings>(Paths::settingsFile());
    if (!loadData()) {
        willTerminate();
        return 1;
    }
    makeSpeaker();
    makeSounds();
    makeWindow();
    speaker->voiceOverChanged.add(lifetime.guard([this](bool running) { voiceOverChanged(running); }));
    menus = new AppMenus(*main, *navigator, *speaker, *settings,
                         {[this](Command command) { main->perform(command); }, [this] { requestQuit(); }});
    installKeyMonitor();
    main->showAndFocus();
    navigator->start();
    main->raise();
    main->activateWindow();
    observe();
    loadSoundsInBackground();
    afterLaunchMessages();
    afterWindowShown();
    return std::nullopt;
}

// An update swap that a power cut, a kill or a failed new copy left
// unfinished is settled before anything else; true when this start put the
// old copy back and has started it instead.
bool AppDelegate::finishSwapAtStart() {
    afterSwap = AppUpdate::recoverAtStart(AppUpdate::swapRecordFile(), runningCopy.bundle);
    if (afterSwap.kind != AppUpdate::AtStart::Kind::restartOld) return false;
    AppUpdate::relaunch(runningCopy.bundle);
    return true;
}

// A new copy that fails before it has run normally puts the old one back
// and starts it, which then tells the user.
bool AppDelegate::undoFailedUpdate() {
    if (afterSwap.kind != AppUpdate::AtStart::Kind::trying) return false;
    if (!AppUpdate::undoSwap(AppUpdate::swapRecordFile(), runningCopy.bundle)) return false;
    AppUpdate::relaunch(runningCopy.bundle);
    return true;
}

// Once the window is up: the new copy confirms after a few seconds of
// running, and what earlier updates left is removed.
void AppDelegate::afterWindowShown() {
    if (afterSwap.kind == AppUpdate::AtStart::Kind::trying) {
        scheduler.after(confirmUpdateAfter, lifetime.guard([this] { confirmUpdate(); }));
    }
    scheduler.post(lifetime.guard([this] {
        if (hasSupportFolder) AppUpdate::sweepAfterSwap(AppUpdate::swapRecordFile());
        AppUpdate::removeDownloadLeftovers(AppUpdate::systemTempFolder());
    }));
}

void AppDelegate::confirmUpdate() {
    if (afterSwap.kind != AppUpdate::AtStart::Kind::trying) return;
    afterSwap.kind = AppUpdate::AtStart::Kind::none;
    AppUpdate::confirmSwap(AppUpdate::swapRecordFile(), runningCopy.bundle);
    AppUpdate::sweepAfterSwap(AppUpdate::swapRecordFile());
}

bool AppDelegate::handedOverToRunningCopy() {
    const bool relaunched = OneCopy::takeRelaunchedMark();
    oneCopy = std::make_unique<OneCopy>(OneCopy::placeForUser().value_or(OneCopy::Place{}));
    if (oneCopy->claim(relaunched, [] { return QuitSignals::received(); }) == OneCopy::Claim::handedOver) return true;
    QObject::connect(oneCopy.get(), &OneCopy::anotherCopyStarted, oneCopy.get(),
                     lifetime.guard([this] { comeForward(); }));
    return false;
}

// Without its entries the program has nothing to offer: it says why in an
// alert and ends before anything else is made.
bool AppDelegate::loadData() {
    auto loaded = StateData::load();
    if (loaded) {
        data.emplace(std::move(*loaded));
        return true;
    }
    if (undoFailedUpdate()) return false;
    SystemContrast desktop;
    makeStartFailureAlert(loaded.error().description, *settings, desktop)->exec();
    return false;
}

void AppDelegate::makeSpeaker() {
    // The connection opens at the settings' rate and pitch, those of the
    // first line, which then goes out without setting them first.
    SpeechDispatcherSynthesizer::Options options;
    options.rate = Speaker::avRate(settings->speechRate, SpeechDispatcherSynthesizer::rateRange);
    options.pitch = Speaker::avPitch(settings->speechPitch);
    synth = std::make_unique<SpeechDispatcherSynthesizer>(scheduler, options);
    // The program's own voice costs nothing until the system voice fails.
    ownVoice = std::make_unique<EspeakSynthesizer>(scheduler, EspeakSynthesizer::Options{});
    voices = std::make_unique<FallbackRouter>(*synth, *ownVoice, scheduler);
    voices->prepare();
    // The announcement label belongs in the window, which adopts it.
    announcer = new QWidget;
    sessionBusConnector.join();
    reader = std::make_unique<AtspiScreenReader>(announcer);
    // A screen reader already running is known before the first line, which
    // then goes to it, and is no change to announce.
    reader->waitForFirstLook(screenReaderLookLimit);
    speaker = std::make_unique<Speaker>(*voices, *reader, scheduler, words, ScreenReaderTimings::fromEnvironment());
    speaker->preferred = settings->speechMode;
    speaker->level = settings->speechLevel;
}

void AppDelegate::makeSounds() {
    output = std::make_unique<OpenAlOutput>();
    sounds = std::make_unique<Sounds>(ownSoundsDecoder, anySoundDecoder, *output, scheduler);
    sounds->userDir = Paths::userSounds();
    sounds->bundleDir = Paths::bundledSounds();
    sounds->setMusicVolume(settings->musicVolume);
    sounds->setSoundVolume(settings->soundVolume);
    sounds->onSoundLost.add(lifetime.guard([this] { speakEvent(ShellTexts::soundLost(), true); }));
}

void AppDelegate::makeWindow() {
    contrast = std::make_unique<SystemContrast>();
    navigator = std::make_unique<Navigator>(*data, *settings, words);
    navigator->systemIncreaseContrast = contrast->increased();
    main = std::make_unique<MainWindow>(*navigator, *speaker, *sounds, *settings);
    main->adopt(announcer);
    main->onQuit = [this] { requestQuit(); };
    notices = std::make_unique<LaunchNotices>(scheduler, [this](const std::string& line) { speakEvent(line, false); });
    quitFlow = std::make_unique<QuitFlow>(
        scheduler, QuitFlow::Hooks{
                       [this] { return main != nullptr; },
                       [this] { speakEvent(std::string(ShellTexts::goodbye), true); },
                       [this](double seconds) { sounds->fade(0, seconds); },
                       [] { QCoreApplication::exit(0); },
                   });
    makeUpdateFlow();
    readerChanges = std::make_unique<ScreenReaderChanges>(
        scheduler, words, ScreenReaderChanges::Hooks{
                       [this] { navigator->voicesChanged(); },
                       [this] { return speaker->voiceOverMode(); },
                       [this] { return settings->speechMode; },
                       [this](const std::string& text) {
                           main->speak(Line{.text = text, .channel = Line::Channel::answer});
                       },
                   });
}

void AppDelegate::makeUpdateFlow() {
    updateFlow = std::make_unique<UpdateFlow>(
        scheduler,
        std::make_shared<SystemUpdateService>(
            words,
            SystemUpdateService::Folders{Paths::dataDir(), AppUpdate::systemTempFolder()}, runningCopy, home),
        words,
        UpdateFlow::Hooks{
            .hasWindow = [this] { return main != nullptr; },
            .voiceOverMode = [this] { return speaker->voiceOverMode(); },
            .speak = [this](const Line& line) { main->speak(line); },
            .status = [this](const std::string& text) { speaker->status(text); },
            .ask = [this](const UpdateQuestion& question,
                          bool voiceOverMode) { return UpdatePanel::ask(question, voiceOverMode, main.get()); },
            .plain = [this](const std::string& title, const std::string& body,
                            bool voiceOverMode) { UpdatePanel::plain(title, body, voiceOverMode, main.get()); },
            .focusList = [this] { main->focusList(); },
            .sayAndWait = [this](const std::string& text, double upTo,
                                 std::function<void()> then) { speaker->sayAndWait(text, upTo, std::move(then)); },
            // The worker owns what it touches and hands its result back
            // through the scheduler, so it may outlive the window.
            .inBackground = [](std::function<void()> work) { std::thread(std::move(work)).detach(); },
            .quitQuietly =
                [this] {
                    quitFlow->quitQuietly = true;
                    requestQuit();
                },
        });
    main->onCheckForUpdates = [this] { updateFlow->check(); };
}

void AppDelegate::installKeyMonitor() {
    qApp->installEventFilter(new KeyMonitor(
        *main, [this] { notices->keyPressed(); }, [this](Command command) { main->perform(command); }));
}

void AppDelegate::observe() {
    QObject::connect(contrast.get(), &SystemContrast::changed, main.get(),
                     [this](bool increased) { main->systemContrastChanged(increased); });
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, main.get(), [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) return;
        if (cameForwardAt >= 0 && scheduler.now() - cameForwardAt < forwardActivationWindow) return;
        becameActive();
    });
}

// Decoding takes a moment: it runs beside the event loop, and the sounds
// start back on the main thread. Opening the decoder's libraries and decoding
// keep a core busy, so the worker starts only once the window and the first
// line are on their way.
void AppDelegate::loadSoundsInBackground() {
    constexpr double soundLoadDelay = 0.3;
    // The worker only decodes; the main thread takes the sounds over.
    auto loaded = lifetime.guard([this](const std::shared_ptr<Sounds::Library>& library) {
        sounds->use(std::move(*library));
        soundsLoaded();
    });
    scheduler.after(soundLoadDelay, lifetime.guard([this, loaded] {
        soundLoader = std::jthread([this, loaded] {
            auto library = std::make_shared<Sounds::Library>(sounds->load());
            scheduler.post([loaded, library]() mutable { loaded(library); });
        });
    }));
}

void AppDelegate::soundsLoaded() {
    sounds->start(1.2);
    std::vector<std::string> soundNotices;
    if (!sounds->failedUser().empty())
        soundNotices.push_back(Sounds::customSoundsNotice(words, Say::list(sounds->failedUser())));
    if (!sounds->failedBundled().empty())
        soundNotices.push_back(ShellTexts::bundledSoundsFailed(Say::list(sounds->failedBundled())));
    notices->soundsReady(soundNotices);
}

// Linux keeps no setting that makes F1 to F7 plain function keys, so the
// function-key notice is given once per user.
void AppDelegate::afterLaunchMessages() {
    if (settings->loadError) notices->add(*settings->loadError + std::string(ShellTexts::settingsBackToStart));
    if (crashedLastTime) notices->add(CrashLog::notice(words));
    if (!hasSupportFolder) notices->add(ShellTexts::settingsNotKept(homeFolderFound));
    if (afterSwap.kind == AppUpdate::AtStart::Kind::undone) {
        notices->add(UpdateTexts::updateUndone(afterSwap.newVersion, C::appName, afterSwap.oldVersion));
    }
    if (!settings->fnNoticeGiven) {
        notices->add(words.functionKeyLaunchNotice());
        settings->fnNoticeGiven = true;
        settings->save();
    }
    notices->startQuiet(speaker->voiceOverMode() ? speaker->screenReaderTimings().launchQuiet
                                                : LaunchNotices::quietSeconds);
}

void AppDelegate::voiceOverChanged(bool running) { readerChanges->changed(running); }

void AppDelegate::becameActive() {
    if (scheduler.now() - launchedAt <= quietAfterLaunch || speaker->voiceOverMode()) return;
    navigator->sayWhereYouAre();
}

// Another copy may ask before this one has its window.
void AppDelegate::comeForward() {
    if (!main) return;
    if (main->isMinimized()) main->showNormal();
    main->show();
    main->raise();
    main->activateWindow();
    cameForwardAt = scheduler.now();
    becameActive();
}

void AppDelegate::speakEvent(const std::string& text, bool interrupt) {
    main->speak(Line{.text = text, .channel = Line::Channel::event, .interrupt = interrupt});
}

// A swap under way is never cut: the quit, however asked for, waits for it.
void AppDelegate::requestQuit() {
    if (!updateFlow) {
        quitFlow->request();
        return;
    }
    updateFlow->quitAfterSwap(lifetime.guard([this] { quitFlow->request(); }));
}

// The session is ending: no goodbye. Before the window there is no quit to
// go through (an alert may be up): the event loop just ends.
void AppDelegate::quitOnSignal() {
    if (!quitFlow) {
        QCoreApplication::exit(0);
        return;
    }
    quitFlow->quitQuietly = true;
    requestQuit();
}

// A new copy that is quit normally with its window shown has run normally.
void AppDelegate::willTerminate() {
    if (main) confirmUpdate();
    if (settings) settings->flush();
    if (hasSupportFolder) CrashLog::end();
}

}  // namespace vantora
