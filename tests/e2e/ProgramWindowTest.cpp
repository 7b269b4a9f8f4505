#include "PrivateSpeechDispatcher.h"
#include "support/ScratchFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace vantora {
namespace {

bool waitFor(const std::function<bool()>& condition, int milliseconds = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds) return false;
        QThread::msleep(50);
    }
    return true;
}

std::string run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(20000);
    return process.readAllStandardOutput().trimmed().toStdString();
}

// The real program on the test's display, driven by the X server's own key
// events (xdotool) and heard through a private speech-dispatcher.
class ProgramWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs a display (./test runs under xvfb-run)";
        ASSERT_TRUE(speech.started()) << speech.problem();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", QString::fromStdString(scratch.path()));
        environment.insert("ALSOFT_DRIVERS", "null");
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(VANTORA_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(10000));
        ASSERT_TRUE(heard("Vantora. Main menu. Browse by region. 1 of 8."));
        window = run("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Vantora"});
        ASSERT_FALSE(window.empty());
        window = window.substr(0, window.find('\n'));
        run("xdotool", {"windowfocus", "--sync", QString::fromStdString(window)});
    }

    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
    }

    bool heard(const std::string& text) {
        return waitFor([&] {
            const auto said = speech.saidTexts();
            return std::find(said.begin(), said.end(), text) != said.end();
        });
    }
    bool heardStarting(const std::string& start) {
        return waitFor([&] {
            const auto said = speech.saidTexts();
            return std::any_of(said.begin(), said.end(), [&](const std::string& line) { return line.starts_with(start); });
        });
    }
    std::size_t saidCount() const { return speech.saidTexts().size(); }
    void keys(const QStringList& names) {
        QStringList arguments{"key", "--delay", "150"};
        run("xdotool", arguments + names);
    }

    testing::PrivateSpeechDispatcher speech;
    testing::ScratchFolder scratch;
    QProcess program;
    std::string window;
};

TEST_F(ProgramWindowTest, TypingNarrowsTheListAndKeysWalkTheScreens) {
    keys({"ctrl+2"});
    ASSERT_TRUE(heardStarting("All states and territories."));
    keys({"t", "e", "x"});
    EXPECT_TRUE(heard("T E X. Texas. 1 of 1."));
    keys({"Return"});
    EXPECT_TRUE(heardStarting("Texas."));
    keys({"Down"});
    EXPECT_TRUE(heardStarting("Capital"));
    keys({"Escape"});
    EXPECT_TRUE(heardStarting("All states and territories."));
}

TEST_F(ProgramWindowTest, TheCardIsReadAndLeftAndOptionADoesNothing) {
    keys({"ctrl+2", "t", "e", "x", "Return"});
    ASSERT_TRUE(heardStarting("Texas."));
    const std::size_t onTexas = saidCount();
    keys({"Return"});  // the overview, read onto the card
    ASSERT_TRUE(waitFor([&] { return saidCount() > onTexas; }));
    const std::string overview = speech.saidTexts().back();
    keys({"ctrl+shift+c"});
    EXPECT_TRUE(waitFor([&] {
        const auto said = speech.saidTexts();
        return std::count(said.begin(), said.end(), overview) == 2;
    })) << overview;
    keys({"Tab", "ctrl+f"});
    EXPECT_TRUE(heardStarting("Type to narrow the list. "));

    const std::size_t before = saidCount();
    keys({"alt+a"});
    waitFor([] { return false; }, 1500);
    EXPECT_EQ(saidCount(), before);
}

TEST_F(ProgramWindowTest, ClosingTheWindowEndsTheProgram) {
    run(QStringLiteral(VANTORA_CLOSE_WINDOW), {QString::fromStdString(window)});
    EXPECT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
}  // namespace vantora
