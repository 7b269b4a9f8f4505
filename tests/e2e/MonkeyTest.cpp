#include "PrivateSpeechDispatcher.h"
#include "ProgramProcesses.h"
#include "support/ScratchFolder.h"
#include "support/TestSeed.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace vantora {
namespace {

// How long the session lasts: VANTORA_MONKEY_SECONDS, or a minute.
int sessionSeconds() {
    const char* text = std::getenv("VANTORA_MONKEY_SECONDS");
    const int seconds = text == nullptr ? 0 : std::atoi(text);
    return seconds > 0 ? seconds : 60;
}

using testing::run;

// Resident memory of a process in kilobytes, or 0.
long residentKilobytes(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
    }
    return 0;
}

// Every key a user might press, command keys included, except those that
// only end the program (Escape on the main menu asks first, so a session
// may still quit: the program is then started again).
constexpr std::array<const char*, 44> keyNames = {
    "Up", "Down", "Up", "Down", "Left", "Right", "Return", "Return", "Escape", "BackSpace", "Tab", "Home", "End",
    "Prior", "Next", "a", "e", "n", "t", "x", "space", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "ctrl+1", "ctrl+2",
    "ctrl+3", "ctrl+4", "ctrl+shift+c", "ctrl+f", "ctrl+r", "ctrl+alt+c", "ctrl+equal", "ctrl+minus", "ctrl+0",
    "ctrl+alt+Up", "ctrl+alt+Down", "ctrl+bracketleft", "ctrl+shift+m", "ctrl+comma",
};

class MonkeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs a display (./test runs under xvfb-run)";
        ASSERT_TRUE(speech.started()) << speech.problem();
    }
    void TearDown() override {
        if (program && program->state() != QProcess::NotRunning) {
            program->kill();
            program->waitForFinished(10000);
        }
    }

    bool start() {
        program = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", QString::fromStdString(scratch.path()));
        environment.insert("ALSOFT_DRIVERS", "null");
        // A sanitizer build holds freed memory back for a while (256 MB by
        // default); a small hold keeps resident memory telling.
        const QString sanitizer = environment.value("ASAN_OPTIONS");
        environment.insert("ASAN_OPTIONS", (sanitizer.isEmpty() ? "" : sanitizer + ":") + "quarantine_size_mb=16");
        program->setProcessEnvironment(environment);
        program->setStandardErrorFile(QString::fromStdString(scratch.file("stderr.log")), QIODevice::Append);
        program->start(QStringLiteral(VANTORA_PROGRAM), {});
        if (!program->waitForStarted(10000)) return false;
        window = run("xdotool", {"search", "--sync", "--all", "--onlyvisible", "--pid",
                                 QString::number(program->processId()), "--name", "^Vantora"});
        window = window.substr(0, window.find('\n'));
        return !window.empty();
    }

    // The program's open update dialog, if any. Without a window manager a
    // modal dialog does not take the focus back from the window beneath it,
    // so the session types into the dialog while one is up.
    std::string openDialog() const {
        const std::string found = run("xdotool", {"search", "--all", "--onlyvisible", "--pid",
                                                  QString::number(program->processId()), "--name", "^Update"});
        return found.substr(0, found.find('\n'));
    }

    void focusProgram() const {
        const std::string dialog = openDialog();
        run("xdotool", {"windowfocus", "--sync", QString::fromStdString(dialog.empty() ? window : dialog)});
    }

    std::string sanitizerReport() const {
        const std::string errors = testing::ScratchFolder::read(scratch.file("stderr.log"));
        for (const char* mark : {"AddressSanitizer", "LeakSanitizer", "runtime error:"}) {
            if (const auto at = errors.find(mark); at != std::string::npos) return errors.substr(at, 2000);
        }
        return {};
    }

    // The settings file, when there is one, is one complete save.
    bool settingsValid() const {
        const std::string path = scratch.path() + "/Vantora/settings.json";
        if (!QFile::exists(QString::fromStdString(path))) return true;
        const auto parsed = nlohmann::json::parse(testing::ScratchFolder::read(path), nullptr, false);
        return parsed.is_object() && parsed.size() == 12;
    }

    testing::PrivateSpeechDispatcher speech;
    testing::ScratchFolder scratch;
    std::unique_ptr<QProcess> program;
    std::string window;
};

TEST_F(MonkeyTest, ARandomSessionNeverCrashesLeaksOrDamagesTheSettings) {
    const auto seed = testing::testSeed();
    ASSERT_TRUE(seed) << "VANTORA_TEST_SEED is not a whole number from 0 to 4294967295";
    SCOPED_TRACE("random seed " + std::to_string(*seed) + " (VANTORA_TEST_SEED=" + std::to_string(*seed) +
                 " repeats this session)");
    std::mt19937 random(*seed);
    std::uniform_int_distribution<std::size_t> anyKey(0, keyNames.size() - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> spot(10, 600);
    ASSERT_TRUE(start());

    const qint64 total = sessionSeconds() * 1000LL;
    QElapsedTimer clock;
    clock.start();
    long settledMemory = 0;
    long peakMemory = 0;
    int steps = 0;
    int restarts = 0;
    while (clock.elapsed() < total) {
        focusProgram();
        if (percent(random) < 10) {
            run("xdotool", {"mousemove", "--window", QString::fromStdString(window), QString::number(spot(random)),
                            QString::number(spot(random)), "click", "1"});
        } else {
            QStringList keys{"key", "--delay", "40"};
            for (int i = 0; i < 5; ++i) keys << keyNames[anyKey(random)];
            run("xdotool", keys);
        }
        ++steps;
        QThread::msleep(50);
        ASSERT_TRUE(settingsValid()) << "after step " << steps;
        if (program->state() == QProcess::NotRunning) {
            // Escape on the main menu and Return on its question quit the program.
            ASSERT_EQ(program->exitStatus(), QProcess::NormalExit) << "after step " << steps;
            ASSERT_EQ(program->exitCode(), 0) << "after step " << steps << "\n" << sanitizerReport();
            ++restarts;
            ASSERT_TRUE(start()) << "restart " << restarts;
            continue;
        }
        const long memory = residentKilobytes(program->processId());
        if (settledMemory == 0 && clock.elapsed() > total / 3) settledMemory = memory;
        if (settledMemory != 0) peakMemory = std::max(peakMemory, memory);
    }
    // The menu bar's commands wait while a dialog is open.
    for (int tries = 0; tries < 10 && !openDialog().empty(); ++tries) {
        focusProgram();
        run("xdotool", {"key", "Escape"});
        QThread::msleep(300);
    }
    focusProgram();
    run("xdotool", {"key", "ctrl+q"});
    ASSERT_TRUE(program->waitForFinished(20000));
    EXPECT_EQ(program->exitCode(), 0) << sanitizerReport();
    EXPECT_EQ(sanitizerReport(), "");
    EXPECT_TRUE(settingsValid());
    std::cout << steps << " steps, " << restarts << " restarts; resident memory " << settledMemory << " kB after the "
              << "first third, at most " << peakMemory << " kB later\n";
    // Caches fill as screens and text sizes are first seen; the bound only
    // catches growth without end.
    EXPECT_GT(settledMemory, 0);
    EXPECT_LT(peakMemory - settledMemory, 100 * 1024);
}

}  // namespace
}  // namespace vantora
