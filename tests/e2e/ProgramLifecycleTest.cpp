#include "PrivateSpeechDispatcher.h"
#include "ProgramProcesses.h"
#include "base/Words.h"
#include "data/StateData.h"
#include "shell/CrashLog.h"
#include "shell/ShellTexts.h"
#include "sound/Sounds.h"
#include "support/ScratchFolder.h"
#include "SoundFolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <pwd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <iostream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace vantora {
namespace {

// The running program speaks with the default words of this platform.
const Words& spoken = Words::of(Words::defaultProfile);

const std::string mainMenuLine = "Vantora. Main menu. Browse by region. 1 of 8.";

using testing::waitFor;

void pause(int milliseconds) { waitFor([] { return false; }, milliseconds); }

using testing::run;

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The real program from start to quit, on the test's display, heard through
// a private speech-dispatcher, with a support folder of its own.
class ProgramLifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs a display (./test runs under xvfb-run)";
        ASSERT_TRUE(speech.started()) << speech.problem();
    }

    void TearDown() override {
        for (auto& program : programs) {
            if (program->state() != QProcess::NotRunning) {
                program->kill();
                program->waitForFinished(10000);
            }
        }
    }

    QString supportFolder() const { return QString::fromStdString(scratch.path()) + "/Vantora"; }
    QString marker() const { return supportFolder() + "/running.marker"; }
    // The function-key notice has been given in an earlier run.
    void noticeGivenBefore() { writeFile(supportFolder() + "/settings.json", R"({"fn_notice_given": true})"); }

    // The program at path, or another program given these arguments (one
    // that runs it), in the environment as adjusted.
    QProcess& start(const QString& path = QStringLiteral(VANTORA_PROGRAM), const QStringList& arguments = {},
                    const std::function<void(QProcessEnvironment&)>& adjust = {}) {
        auto program = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", QString::fromStdString(scratch.path()));
        environment.insert("ALSOFT_DRIVERS", "null");
        if (adjust) adjust(environment);
        program->setProcessEnvironment(environment);
        program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program->start(path, arguments);
        EXPECT_TRUE(program->waitForStarted(10000));
        programs.push_back(std::move(program));
        return *programs.back();
    }

    // Starts the program and waits for the main menu and its window.
    QProcess& startAndFocus() {
        const std::size_t before = count(mainMenuLine);
        QProcess& program = start();
        EXPECT_TRUE(waitFor([&] { return count(mainMenuLine) > before; }));
        window = run("xdotool", {"search", "--sync", "--all", "--onlyvisible", "--pid", QString::number(program.processId()),
                                 "--name", "^Vantora"});
        window = window.substr(0, window.find('\n'));
        EXPECT_FALSE(window.empty());
        run("xdotool", {"windowfocus", "--sync", QString::fromStdString(window)});
        return program;
    }

    std::size_t count(const std::string& text) const {
        const auto said = speech.saidTexts();
        return static_cast<std::size_t>(std::count(said.begin(), said.end(), text));
    }
    std::size_t indexOf(const std::string& text) const {
        const auto said = speech.saidTexts();
        return static_cast<std::size_t>(std::find(said.begin(), said.end(), text) - said.begin());
    }
    bool heard(const std::string& text, int milliseconds = 20000) {
        return waitFor([&] { return count(text) > 0; }, milliseconds);
    }
    void keys(const QStringList& names, int delay = 150) {
        run("xdotool", QStringList{"key", "--delay", QString::number(delay)} + names);
    }

    testing::PrivateSpeechDispatcher speech;
    testing::ScratchFolder scratch;
    std::vector<std::unique_ptr<QProcess>> programs;
    std::string window;
};

TEST_F(ProgramLifecycleTest, ACrashAndABrokenCustomSoundGiveOneLineOnceCrashFirst) {
    noticeGivenBefore();
    writeFile(marker(), "1\n");
    writeFile(supportFolder() + "/sounds/wrong.ogg", "not audio");
    startAndFocus();
    const std::string notice = CrashLog::notice(spoken) + " " + Sounds::customSoundsNotice(spoken, "wrong.ogg");
    ASSERT_TRUE(heard(notice)) << notice;
    EXPECT_LT(indexOf(mainMenuLine), indexOf(notice));
    keys({"Down", "Up"});
    pause(3000);
    EXPECT_EQ(count(notice), 1u);
}

bool mapped(qint64 pid, const std::string& library) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    const std::string all((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    return all.find(library) != std::string::npos;
}

// The program's own sounds are decoded without FFmpeg's libraries; a custom
// sound in a format only FFmpeg reads brings them in and is played, while a
// broken one beside it is named.
TEST_F(ProgramLifecycleTest, OwnSoundsLoadNoFfmpegLibraryWhileCustomOnesStillDo) {
    noticeGivenBefore();
    const std::vector<std::string> ffmpeg{"libavcodec", "libavformat", "vantora-ffmpeg.so"};
    QProcess& plain = startAndFocus();
    ASSERT_TRUE(waitFor([&] { return mapped(plain.processId(), "vantora-aac.so"); }));
    // The music is opened after the effects.
    pause(3000);
    for (const auto& library : ffmpeg) EXPECT_FALSE(mapped(plain.processId(), library)) << library;
    keys({"ctrl+q"});
    ASSERT_TRUE(plain.waitForFinished(20000));

    writeFile(supportFolder() + "/sounds/edge.wav", "not audio");
    ASSERT_TRUE(testing::SoundFolders::make(supportFolder().toStdString() + "/sounds/wrong.ogg",
                                            "sine=frequency=600:duration=0.3", "-ac 1 -c:a libvorbis"));
    QProcess& custom = startAndFocus();
    ASSERT_TRUE(heard(Sounds::customSoundsNotice(spoken, "edge.wav")));
    for (const auto& library : ffmpeg) EXPECT_TRUE(mapped(custom.processId(), library)) << library;
}

// OpenAL's library is opened only to play: one that cannot be opened, or
// that lacks OpenAL's functions, is heard as a sound device that cannot be
// opened, and the program goes on without sound.
TEST_F(ProgramLifecycleTest, AnUnusableOpenAlLibraryIsHeardAsNoSoundDevice) {
    noticeGivenBefore();
    const QString standIns = QString::fromStdString(scratch.path()) + "/libraries";
    const struct {
        const char* name;
        std::function<void(const QString& library)> make;
    } cases[] = {
        {"no device", {}},
        {"not a library", [](const QString& library) { writeFile(library, {}); }},
        {"another library", [](const QString& library) { QFile::copy(QStringLiteral(VANTORA_AAC_PLUGIN), library); }},
    };
    const std::string lost = ShellTexts::soundLost();
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        QDir(standIns).removeRecursively();
        QDir().mkpath(standIns);
        if (each.make) each.make(standIns + "/libopenal.so.1");
        const std::size_t menusBefore = count(mainMenuLine);
        const std::size_t lostBefore = count(lost);
        QProcess& program = start(QStringLiteral(VANTORA_PROGRAM), {}, [&](QProcessEnvironment& environment) {
            if (!each.make) environment.insert("ALSOFT_DRIVERS", "no-such-driver");
            const QString searched = environment.value("LD_LIBRARY_PATH");
            environment.insert("LD_LIBRARY_PATH", searched.isEmpty() ? standIns : standIns + ":" + searched);
        });
        ASSERT_TRUE(waitFor([&] { return count(mainMenuLine) > menusBefore; }));
        ASSERT_TRUE(waitFor([&] { return count(lost) > lostBefore; }));
        EXPECT_EQ(program.state(), QProcess::Running);
        program.kill();
        program.waitForFinished(10000);
    }
}

TEST_F(ProgramLifecycleTest, AFirstRunGivesTheFunctionKeyNoticeOnceAndSavesThatItDid) {
    QProcess& first = startAndFocus();
    const std::string notice = spoken.functionKeyLaunchNotice();
    ASSERT_TRUE(heard(notice));
    keys({"ctrl+q"});
    ASSERT_TRUE(first.waitForFinished(20000));
    QFile settings(supportFolder() + "/settings.json");
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains(R"("fn_notice_given" : true)"));

    startAndFocus();
    pause(4000);
    EXPECT_EQ(count(notice), 1u);
}

TEST_F(ProgramLifecycleTest, ControlQSaysGoodbyeAndEndsRemovingTheMarker) {
    noticeGivenBefore();
    QProcess& program = startAndFocus();
    EXPECT_TRUE(QFile::exists(marker()));
    QElapsedTimer clock;
    clock.start();
    keys({"ctrl+q"});
    ASSERT_TRUE(heard(std::string(ShellTexts::goodbye)));
    ASSERT_TRUE(program.waitForFinished(20000));
    std::cout << "Control Q to the end of the process: " << clock.elapsed() << " ms\n";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(marker()));
}

TEST_F(ProgramLifecycleTest, TwoQuickQuitsEndAtOnceWithOneGoodbye) {
    noticeGivenBefore();
    QProcess& program = startAndFocus();
    keys({"ctrl+q", "ctrl+q"}, 20);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 0);
    pause(500);
    EXPECT_EQ(count(std::string(ShellTexts::goodbye)), 1u);
    EXPECT_FALSE(QFile::exists(marker()));
}

TEST_F(ProgramLifecycleTest, ClosingTheWindowSaysGoodbyeToo) {
    noticeGivenBefore();
    QProcess& program = startAndFocus();
    run(QStringLiteral(VANTORA_CLOSE_WINDOW), {QString::fromStdString(window)});
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(count(std::string(ShellTexts::goodbye)), 1u);
}

TEST_F(ProgramLifecycleTest, ASecondCopyHandsOverAndTheFirstSaysWhereTheUserIs) {
    noticeGivenBefore();
    startAndFocus();
    pause(2500);  // coming forward right after the launch says nothing
    const std::size_t before = speech.saidTexts().size();
    QElapsedTimer clock;
    clock.start();
    QProcess& second = start();
    ASSERT_TRUE(second.waitForFinished(20000));
    std::cout << "second copy ended after " << clock.elapsed() << " ms\n";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(waitFor([&] {
        const auto said = speech.saidTexts();
        return std::any_of(said.begin() + static_cast<std::ptrdiff_t>(std::min(before, said.size())), said.end(),
                           [](const std::string& line) { return line.find("Browse by region") != std::string::npos; });
    }));
}

TEST_F(ProgramLifecycleTest, ACopyKilledOutrightDoesNotStopTheNextStart) {
    noticeGivenBefore();
    QProcess& killed = startAndFocus();
    ::kill(static_cast<pid_t>(killed.processId()), SIGKILL);
    ASSERT_TRUE(killed.waitForFinished(10000));
    QProcess& next = startAndFocus();
    EXPECT_EQ(next.state(), QProcess::Running);
    EXPECT_EQ(count(mainMenuLine), 2u);
    EXPECT_TRUE(heard(CrashLog::notice(spoken)));
}

// A program registered on the accessibility bus as "orca", its process named
// "orca" too: the running program takes it for a screen reader.
class StandInScreenReader {
public:
    StandInScreenReader() {
        process.start(QStringLiteral(VANTORA_STAND_IN_SCREEN_READER), {QStringLiteral("orca"), QStringLiteral("orca")});
        process.waitForStarted(5000);
    }
    ~StandInScreenReader() { stop(); }
    void stop() {
        if (process.state() == QProcess::NotRunning) return;
        process.kill();
        process.waitForFinished(5000);
    }

private:
    QProcess process;
};

TEST_F(ProgramLifecycleTest, AScreenReaderStoppingBringsBackTheSystemVoiceUnlessItWasSaved) {
    const std::string off = spoken.screenReaderStopped();
    struct Case {
        const char* settings;
        std::size_t offLines;
    };
    for (const Case& c : {Case{R"({"fn_notice_given": true})", 1},
                          Case{R"({"fn_notice_given": true, "speech_mode": "system"})", 0}}) {
        SCOPED_TRACE(c.settings);
        writeFile(supportFolder() + "/settings.json", c.settings);
        const std::size_t before = count(off);
        StandInScreenReader reader;
        pause(1500);
        QProcess& program = start();
        ASSERT_FALSE(run("xdotool", {"search", "--sync", "--all", "--onlyvisible", "--pid",
                                     QString::number(program.processId()), "--name", "^Vantora"})
                         .empty());
        pause(2000);
        reader.stop();
        pause(4000);
        EXPECT_EQ(count(off) - before, c.offLines);
        program.kill();
        program.waitForFinished(10000);
    }
}

// Orca itself, headless, speaking through the private speech-dispatcher.
TEST_F(ProgramLifecycleTest, StartingOrcaIsConfirmedThroughOrca) {
    ASSERT_TRUE(QFileInfo(QStringLiteral("/usr/bin/orca")).isExecutable()) << "Orca is not installed (./test installs it)";
    noticeGivenBefore();
    startAndFocus();
    QTemporaryDir preferences;
    QProcess orca;
    orca.setProcessChannelMode(QProcess::MergedChannels);
    orca.start(QStringLiteral("/usr/bin/orca"),
               {QStringLiteral("--replace"), QStringLiteral("--user-prefs"), preferences.path(),
                QStringLiteral("--disable"), QStringLiteral("braille")});
    ASSERT_TRUE(orca.waitForStarted(5000));
    const std::string on = spoken.screenReaderStarted();
    // Orca speaks in SSML: the marks come out before the text is compared.
    static const std::regex markup("<[^>]*>");
    const bool heardOn = waitFor(
        [&] {
            const auto said = speech.saidTexts();
            return std::any_of(said.begin(), said.end(), [&](const std::string& line) {
                return std::regex_replace(line, markup, "").find(on) != std::string::npos;
            });
        },
        40000);
    orca.kill();
    orca.waitForFinished(5000);
    std::string said;
    for (const auto& line : speech.saidTexts()) said += line + "\n";
    EXPECT_TRUE(heardOn) << said << orca.readAll().toStdString();
}

using testing::accessibleTree;

bool holds(const std::vector<std::string>& tree, const std::string& roleAndName) {
    return std::any_of(tree.begin(), tree.end(),
                       [&](const std::string& line) { return line.find("|" + roleAndName + "|") != std::string::npos; });
}

TEST_F(ProgramLifecycleTest, AScreenReaderFindsTheMenusByName) {
    noticeGivenBefore();
    startAndFocus();
    const auto tree = accessibleTree();
    std::string all;
    for (const auto& line : tree) all += line + "\n";
    EXPECT_TRUE(holds(tree, "menu bar|")) << all;
    for (const std::string menu : {"Vantora", "Edit", "File", "Go", "Explore", "Speech", "Sound", "View", "Window",
                                   "Help", "Spoken Feedback from the App"})
        EXPECT_TRUE(holds(tree, "popup menu|" + menu)) << menu << "\n" << all;
    for (const std::string item : {"Say That Again", "Quit Vantora", "Copy", "High Contrast",
                                   "Only what I cannot hear or read for myself"})
        EXPECT_TRUE(holds(tree, "menu item|" + item) || holds(tree, "check menu item|" + item) ||
                    holds(tree, "radio menu item|" + item))
            << item;
}

TEST_F(ProgramLifecycleTest, ABrokenEntriesFileShowsTheAlertAndStartsNothing) {
    const QString folder = QString::fromStdString(scratch.path()) + "/program";
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::copy(QStringLiteral(VANTORA_PROGRAM), folder + "/vantora"));
    QFile::setPermissions(folder + "/vantora", QFile::permissions(QStringLiteral(VANTORA_PROGRAM)));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VANTORA_WINDOW_MODULE), folder + "/vantora-window.so"));
    writeFile(folder + "/states.json", "{broken");
    const auto loaded = StateData::load(std::optional<std::string>((folder + "/states.json").toStdString()));
    ASSERT_FALSE(loaded);
    QProcess& program = start(folder + "/vantora");
    const std::string alert = run("xdotool", {"search", "--sync", "--all", "--onlyvisible", "--pid",
                                              QString::number(program.processId()), "--name", "^Vantora$"});
    ASSERT_FALSE(alert.empty());
    EXPECT_EQ(program.state(), QProcess::Running);
    EXPECT_FALSE(QFile::exists(supportFolder() + "/settings.json"));
    EXPECT_TRUE(run("xdotool", {"search", "--all", "--onlyvisible", "--pid", QString::number(program.processId()), "--name",
                                "Main menu"})
                    .empty());
    // The alert's message says the program could not start; the loader's
    // sentence is its informative text.
    std::vector<std::string> tree;
    waitFor([&] {
        tree = accessibleTree();
        return holds(tree, "alert|Vantora");
    });
    std::string all;
    for (const auto& line : tree) all += line + "\n";
    EXPECT_TRUE(holds(tree, "label|" + ShellTexts::couldNotStart())) << all;
    EXPECT_TRUE(holds(tree, "label|" + loaded.error().description)) << all;
    const QString alertWindow = QString::fromStdString(alert.substr(0, alert.find('\n')));
    run("xdotool", {"windowfocus", "--sync", alertWindow});
    keys({"Return"});
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_FALSE(QFile::exists(supportFolder() + "/settings.json"));
    EXPECT_FALSE(QFile::exists(marker()));
    EXPECT_EQ(count(mainMenuLine), 0u);
}

bool runsAsAnotherUserWithoutAnEntry(uid_t user) {
    return getpwuid(user) == nullptr &&
           QProcess::execute("unshare", {"--user", "--map-user=" + QString::number(user),
                                         "--map-group=" + QString::number(user), "true"}) == 0;
}

// Logout, shutdown and a closed terminal end the program as a quit does,
// without the goodbye: what changed is saved, the marker goes, and the next
// start says nothing about a crash.
TEST_F(ProgramLifecycleTest, TheSessionEndingIsNotACrash) {
    const std::string fnNotice = spoken.functionKeyLaunchNotice();
    const std::string crashNotice = CrashLog::notice(spoken);
    const std::string goodbye(ShellTexts::goodbye);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        QFile::remove(supportFolder() + "/settings.json");
        const std::size_t fnNoticesBefore = count(fnNotice);
        const std::size_t goodbyesBefore = count(goodbye);
        QProcess& program = startAndFocus();
        // The notice sets a setting this run keeps.
        ASSERT_TRUE(waitFor([&] { return count(fnNotice) > fnNoticesBefore; }));
        ::kill(static_cast<pid_t>(program.processId()), signal);
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_FALSE(QFile::exists(marker()));
        EXPECT_EQ(count(goodbye), goodbyesBefore);
        QFile settings(supportFolder() + "/settings.json");
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
        EXPECT_TRUE(settings.readAll().contains(R"("fn_notice_given" : true)"));

        QProcess& next = startAndFocus();
        pause(5000);  // the launch notices would be said by now
        EXPECT_EQ(count(crashNotice), 0u);
        EXPECT_EQ(count(fnNotice), fnNoticesBefore + 1);
        ::kill(static_cast<pid_t>(next.processId()), SIGTERM);
        ASSERT_TRUE(next.waitForFinished(20000));
    }
}

// Two starts at the same moment: one runs, the other hands over and ends.
TEST_F(ProgramLifecycleTest, DoubleStartsEndWithOneCopy) {
#ifdef __SANITIZE_ADDRESS__
    constexpr int rounds = 8;  // each start takes seconds under the sanitizers
#else
    constexpr int rounds = 20;
#endif
    noticeGivenBefore();
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const std::size_t menusBefore = count(mainMenuLine);
        QProcess& one = start();
        QProcess& other = start();
        ASSERT_TRUE(waitFor(
            [&] {
                one.waitForFinished(50);
                other.waitForFinished(50);
                return one.state() == QProcess::NotRunning || other.state() == QProcess::NotRunning;
            },
            60000));
        QProcess& ended = one.state() == QProcess::NotRunning ? one : other;
        QProcess& running = &ended == &one ? other : one;
        EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(ended.exitCode(), 0);
        ASSERT_TRUE(waitFor([&] { return count(mainMenuLine) > menusBefore; }));
        pause(500);
        EXPECT_EQ(running.state(), QProcess::Running);
        EXPECT_EQ(count(mainMenuLine), menusBefore + 1);
        ::kill(static_cast<pid_t>(running.processId()), SIGTERM);
        ASSERT_TRUE(running.waitForFinished(20000));
        EXPECT_EQ(running.exitCode(), 0);
    }
}

// A running copy that cannot answer (stopped) still keeps a second start
// out: the second tries for a while and ends without a window.
TEST_F(ProgramLifecycleTest, AStoppedCopyStillKeepsASecondStartOut) {
    noticeGivenBefore();
    QProcess& first = startAndFocus();
    ::kill(static_cast<pid_t>(first.processId()), SIGSTOP);
    QElapsedTimer clock;
    clock.start();
    QProcess& second = start();
    const bool ended = second.waitForFinished(90000);
    std::cout << "second copy ended after " << clock.elapsed() << " ms\n";
    ::kill(static_cast<pid_t>(first.processId()), SIGCONT);
    ASSERT_TRUE(ended);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(count(mainMenuLine), 1u);
    EXPECT_EQ(first.state(), QProcess::Running);
}

// Without HOME and without an entry in the user database there is no
// support folder: nothing is kept (not in /tmp either), and the user is told
// once.
TEST_F(ProgramLifecycleTest, WithoutAHomeFolderNothingIsKeptAndTheUserIsTold) {
    constexpr uid_t homeless = 4242;
    if (!runsAsAnotherUserWithoutAnEntry(homeless)) GTEST_SKIP() << "cannot run as a user without an entry (unshare)";
    const QString oldFallback = "/tmp/.local/share/Vantora";
    const bool fallbackBefore = QFileInfo::exists(oldFallback);
    QFile::remove(oldFallback + "/running.marker");
    const std::string notice = ShellTexts::settingsNotKept(false);
    QProcess& program = start("unshare",
                              {"--user", "--map-user=" + QString::number(homeless),
                               "--map-group=" + QString::number(homeless), QStringLiteral(VANTORA_PROGRAM)},
                              [](QProcessEnvironment& environment) {
                                  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
                                      environment.remove(name);
                              });
    ASSERT_TRUE(heard(mainMenuLine));
    const auto containsNotice = [&] {
        const auto said = speech.saidTexts();
        return std::count_if(said.begin(), said.end(),
                             [&](const std::string& line) { return line.find(notice) != std::string::npos; });
    };
    ASSERT_TRUE(waitFor([&] { return containsNotice() > 0; })) << notice;
    EXPECT_FALSE(QFileInfo::exists(oldFallback + "/running.marker"));
    EXPECT_TRUE(fallbackBefore || !QFileInfo::exists(oldFallback));
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(containsNotice(), 1);
    EXPECT_TRUE(fallbackBefore || !QFileInfo::exists(oldFallback));
    EXPECT_FALSE(QFileInfo::exists(supportFolder()));
}

}  // namespace
}  // namespace vantora
