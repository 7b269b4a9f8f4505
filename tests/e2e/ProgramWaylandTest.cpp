#include "PrivateSpeechDispatcher.h"
#include "ProgramProcesses.h"
#include "support/ScratchFolder.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace vantora {
namespace {

using testing::run;
using testing::waitFor;

// A Weston compositor of the test's own, with its socket in a runtime folder
// of its own: headless, or as a window on the test's X display, which then
// turns the X server's key events (xdotool) into Wayland ones.
class Weston {
public:
    explicit Weston(const QStringList& backend) {
        const std::string runtime = folder.path() + "/runtime";
        std::filesystem::create_directory(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
        compositor.setProcessEnvironment(environment);
        compositor.setStandardOutputFile(QString::fromStdString(folder.path() + "/weston.log"));
        compositor.setStandardErrorFile(QString::fromStdString(folder.path() + "/weston.log"));
        compositor.start("weston", QStringList{"--socket=vantora-wayland", "--idle-time=0", "--use-pixman"} + backend);
        socketPath = runtime + "/vantora-wayland";
        ready = compositor.waitForStarted(10000) &&
                waitFor([&] { return std::filesystem::exists(socketPath); });
    }
    ~Weston() {
        compositor.terminate();
        if (!compositor.waitForFinished(10000)) compositor.kill();
        compositor.waitForFinished(10000);
    }

    bool started() const { return ready; }
    // For WAYLAND_DISPLAY: an absolute path needs no XDG_RUNTIME_DIR.
    const std::string& socket() const { return socketPath; }
    std::string log() const { return run("cat", {QString::fromStdString(folder.path() + "/weston.log")}); }

private:
    testing::ScratchFolder folder;
    QProcess compositor;
    std::string socketPath;
    bool ready = false;
};

// An X server of the test's own for Weston's window, made the test's display
// while it runs, so that nothing other tests leave on the shared display
// (their windows, the keyboard's focus) comes between xdotool and Weston.
class PrivateXServer {
public:
    PrivateXServer() : previous(qgetenv("DISPLAY")) {
        server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!server.waitForStarted(10000)) return;
        waitFor([&] { return server.canReadLine() || (server.waitForReadyRead(100) && server.canReadLine()); });
        const QByteArray number = server.readLine().trimmed();
        if (number.isEmpty()) return;
        display = ":" + number;
        qputenv("DISPLAY", display);
    }
    ~PrivateXServer() {
        qputenv("DISPLAY", previous);
        server.terminate();
        if (!server.waitForFinished(10000)) server.kill();
        server.waitForFinished(10000);
    }

    bool started() const { return !display.isEmpty(); }

private:
    QByteArray previous;
    QByteArray display;
    QProcess server;
};

// The states of an accessible-tree line: its last field, a comma-separated list.
std::vector<std::string> statesOf(const std::string& line) {
    std::vector<std::string> states;
    std::size_t start = line.rfind('|') + 1;
    while (start <= line.size()) {
        const std::size_t end = std::min(line.find(',', start), line.size());
        if (end > start) states.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return states;
}

// An element holding the keyboard's focus. A list's current row is always
// reported focused, window active or not, so rows tell nothing; the list
// itself is focused only while its window has the keyboard.
bool holdsKeyboardFocus(const std::string& line) {
    const auto states = statesOf(line);
    return line.find("|table cell|") == std::string::npos &&
           std::find(states.begin(), states.end(), "focused") != states.end();
}

// A headless compositor has no keyboard, so it gives no window the focus.
std::vector<std::string> withoutFocus(std::vector<std::string> tree) {
    for (std::string& line : tree) {
        std::string kept;
        for (const std::string& state : statesOf(line))
            if (state != "focused") kept += (kept.empty() ? "" : ",") + state;
        line = line.substr(0, line.rfind('|') + 1) + kept;
    }
    return tree;
}

// The lines of each tree that the other lacks, for a readable failure.
std::string differences(const std::vector<std::string>& wayland, const std::vector<std::string>& x11) {
    std::string text;
    for (const std::string& line : wayland)
        if (std::find(x11.begin(), x11.end(), line) == x11.end()) text += "only under Wayland: " + line + "\n";
    for (const std::string& line : x11)
        if (std::find(wayland.begin(), wayland.end(), line) == wayland.end()) text += "only under X11: " + line + "\n";
    if (text.empty() && wayland != x11) text = "the same elements in another order";
    return text;
}

// The real program, on the test's X display or, with DISPLAY taken away, on
// a Wayland socket, where the program must find its platform by itself.
class ProgramWaylandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs a display (./test runs under xvfb-run)";
        ASSERT_TRUE(speech.started()) << speech.problem();
    }

    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
    }

    void start(const std::string& waylandSocket) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", QString::fromStdString(scratch.path()));
        environment.insert("ALSOFT_DRIVERS", "null");
        environment.remove("QT_QPA_PLATFORM");
        if (!waylandSocket.empty()) {
            environment.remove("DISPLAY");
            environment.insert("WAYLAND_DISPLAY", QString::fromStdString(waylandSocket));
            // Qt's Wayland plugin leaves libwayland-client's and libxml2's
            // allocations behind at exit, with no frame of the program on
            // them; the program's own leaks are looked for in its X11 runs.
            environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0");
        }
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(VANTORA_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(10000));
        ASSERT_TRUE(heard("Vantora. Main menu. Browse by region. 1 of 8.", spokenBefore()));
    }

    // Ends the program through its File menu's Close Window, pressed by an
    // AT-SPI client: the same close as the window's own, with no key or
    // pointer needed.
    void closeThroughTheMenu() {
        const std::size_t before = spokenBefore();
        QProcess press;
        press.start("/usr/bin/python3", {QStringLiteral(VANTORA_PRESS_MENU_ITEM), "Vantora", "Close Window"});
        ASSERT_TRUE(press.waitForFinished(20000));
        ASSERT_EQ(press.exitCode(), 0) << press.readAllStandardError().toStdString();
        expectGoodbyeAndEnd(before);
    }

    void expectGoodbyeAndEnd(std::size_t spokenBefore) {
        EXPECT_TRUE(heard("Goodbye.", spokenBefore));
        EXPECT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }

    std::size_t spokenBefore() const { return speech.saidTexts().size(); }
    bool heard(const std::string& text, std::size_t from) {
        return waitFor([&] {
            const auto said = speech.saidTexts();
            if (said.size() <= from) return false;
            return std::find(said.begin() + static_cast<long>(from), said.end(), text) != said.end();
        });
    }

    QJsonObject savedFrame() const {
        QFile file(QString::fromStdString(scratch.path() + "/Vantora/window_frame.json"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    testing::PrivateSpeechDispatcher speech;
    testing::ScratchFolder scratch;
    QProcess program;
};

// Under Weston's headless backend the program shows its window, speaks the
// main menu and ends when the window is closed; a screen reader finds the
// same elements as under X11; and a compositor that does not tell where the
// window is leaves the saved position as it was.
TEST_F(ProgramWaylandTest, RunsUnderAHeadlessCompositorAsUnderX11) {
    start("");
    const auto underX11 = testing::accessibleTree();
    ASSERT_GT(underX11.size(), 20u);
    closeThroughTheMenu();

    const std::string savedBefore = R"({"height":600,"width":800,"x":160,"y":120})";
    std::filesystem::create_directories(scratch.path() + "/Vantora");
    QFile frameFile(QString::fromStdString(scratch.path() + "/Vantora/window_frame.json"));
    ASSERT_TRUE(frameFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    frameFile.write(savedBefore.data(), static_cast<qint64>(savedBefore.size()));
    frameFile.close();
    Weston weston({"--backend=headless-backend.so", "--width=1280", "--height=1024"});
    ASSERT_TRUE(weston.started()) << weston.log();
    start(weston.socket());
    const auto underWayland = testing::accessibleTree();
    EXPECT_EQ(differences(withoutFocus(underWayland), withoutFocus(underX11)), "");
    closeThroughTheMenu();
    const QJsonObject frameUnderWayland = savedFrame();
    EXPECT_EQ(frameUnderWayland["x"].toInt(-1), 160);
    EXPECT_EQ(frameUnderWayland["y"].toInt(-1), 120);
}

// Weston as a window on an X display passes the keys xdotool sends it on to
// the program as Wayland key events.
TEST_F(ProgramWaylandTest, TakesKeysAndClosesItsWindowUnderWeston) {
    PrivateXServer display;
    ASSERT_TRUE(display.started());
    Weston weston({"--backend=x11-backend.so", "--width=1100", "--height=900"});
    ASSERT_TRUE(weston.started()) << weston.log();
    start(weston.socket());
    std::string window = run("xdotool", {"search", "--sync", "--class", "^Weston Compositor$"});
    ASSERT_FALSE(window.empty()) << weston.log();
    const QString westonWindow = QString::fromStdString(window.substr(0, window.find('\n')));
    run("xdotool", {"mousemove", "--window", westonWindow, "10", "10"});
    // Keys reach the program only while Weston's window holds the display's
    // keyboard and Weston has handed it to the program's window, which on a
    // loaded machine can come well after the window shows, and sometimes not
    // until a window is chosen again: Weston's window switcher (Super and Tab,
    // kept by Weston) chooses the only window there is.
    const auto type = [&](const QStringList& keys) {
        const bool keyboardGiven = waitFor(
            [&] {
                run("xdotool", {"windowfocus", "--sync", westonWindow});
                const auto tree = testing::accessibleTree();
                if (std::any_of(tree.begin(), tree.end(), holdsKeyboardFocus)) return true;
                run("xdotool", {"key", "super+Tab"});
                return false;
            },
            60000);
        if (keyboardGiven) run("xdotool", QStringList{"key", "--delay", "150"} + keys);
        return keyboardGiven;
    };

    const std::size_t before = spokenBefore();
    ASSERT_TRUE(type({"Down"})) << weston.log();
    EXPECT_TRUE(heard("All states and territories. 2 of 8.", before));
    ASSERT_TRUE(type({"Return", "t", "e", "x"})) << weston.log();
    EXPECT_TRUE(heard("T E X. Texas. 1 of 1.", before));
    const std::size_t beforeClosing = spokenBefore();
    ASSERT_TRUE(type({"ctrl+w"})) << weston.log();
    expectGoodbyeAndEnd(beforeClosing);
}

}  // namespace
}  // namespace vantora
