#include "PrivateSpeechDispatcher.h"
#include "OrcaSpeech.h"
#include "ProgramProcesses.h"
#include "AccessibilityBus.h"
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

using testing::waitFor;

using testing::run;

// The real program on the test's display, driven by the X server's own key
// events (xdotool) and heard through a private speech-dispatcher.
class ProgramWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs a display (./test runs under xvfb-run)";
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
    std::vector<std::string> saidByOrca(std::size_t from = 0) const { return testing::saidByOrca(speech, from); }
    bool orcaSaid(const std::string& part, std::size_t from = 0, int milliseconds = 20000) {
        return testing::orcaSaid(speech, part, from, milliseconds);
    }
    void keys(const QStringList& names) { testing::pressKeys(names); }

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

using testing::accessibleTree;

using testing::fields;

bool holds(const std::vector<std::string>& tree, const std::string& role, const std::string& name,
           const std::string& text) {
    return std::any_of(tree.begin(), tree.end(), [&](const std::string& line) {
        const auto parts = fields(line);
        return parts.size() == 5 && parts[1] == role && parts[2] == name && (text == "*" || parts[3] == text);
    });
}

// The text of the first element of that role and name, or "" when none.
std::string textOf(const std::vector<std::string>& tree, const std::string& role, const std::string& name) {
    for (const std::string& line : tree) {
        const auto parts = fields(line);
        if (parts.size() == 5 && parts[1] == role && parts[2] == name) return parts[3];
    }
    return "";
}

bool isContainer(const std::string& role) { return role == "filler" || role == "panel" || role == "status bar"; }

// Every element a reader meets has a name, and no container has one: Orca
// passes over unnamed containers instead of saying "List panel".
void expectNamedElementsOnly(const std::vector<std::string>& tree) {
    for (const std::string& line : tree) {
        const auto parts = fields(line);
        ASSERT_EQ(parts.size(), 5u) << line;
        if (isContainer(parts[1])) {
            EXPECT_TRUE(parts[2].empty()) << "a named container: " << line;
            continue;
        }
        // The hidden announcement label is the one element allowed to be empty.
        if (parts[1] == "notification" || (parts[1].starts_with("table ") && parts[1] != "table cell")) continue;
        // The menu bar and the separators between menu items carry no name
        // of their own; the menus and their items do.
        if (parts[1] == "menu bar" || parts[1] == "separator") continue;
        EXPECT_FALSE(parts[2].empty()) << "unnamed: " << line;
        EXPECT_FALSE(parts[2] == "Capital" && parts[3].empty()) << "a caption of its own: " << line;
        EXPECT_FALSE(parts[2] == "Card") << "the hidden card is listed: " << line;
    }
}

TEST_F(ProgramWindowTest, AScreenReaderFindsNamedElementsOnly) {
    keys({"ctrl+2", "t", "e", "x"});
    ASSERT_TRUE(heard("T E X. Texas. 1 of 1."));
    const auto tree = accessibleTree();
    ASSERT_FALSE(tree.empty());
    EXPECT_TRUE(holds(tree, "frame", "All states and territories. Type to narrow the list", "*"));
    EXPECT_TRUE(holds(tree, "table", "All states and territories. Type to narrow the list", "*"));
    EXPECT_TRUE(holds(tree, "table cell", "Texas", "*"));
    // The breadcrumb and the status line keep their names and can be read.
    EXPECT_EQ(textOf(tree, "label", "Where you are"), "Main > All states and territories");
    EXPECT_EQ(textOf(tree, "label", "Status"), "T E X. Texas. 1 of 1.");
    EXPECT_TRUE(holds(tree, "label", "Capital", "Austin"));
    EXPECT_TRUE(holds(tree, "label", "Region", "Southwest"));
    EXPECT_TRUE(holds(tree, "status bar", "", "*"));
    expectNamedElementsOnly(tree);

    keys({"Return", "Return"});
    waitFor([] { return false; }, 1500);
    EXPECT_TRUE(holds(accessibleTree(), "text", "Card", "*"));
}

// The position in the list says nothing without rows, and is then not listed.
TEST_F(ProgramWindowTest, WithNothingMatchingNoShownLabelIsEmpty) {
    keys({"ctrl+2", "x", "q"});
    ASSERT_TRUE(heardStarting("X Q. No matches"));
    const auto tree = accessibleTree();
    ASSERT_FALSE(tree.empty());
    EXPECT_TRUE(holds(tree, "label", "No matches for xq", "*"));
    expectNamedElementsOnly(tree);
    for (const std::string& line : tree) {
        const auto parts = fields(line);
        EXPECT_FALSE(parts.size() == 5 && parts[1] == "label" && parts[2].empty()) << line;
        EXPECT_FALSE(parts.size() == 5 && parts[2].ends_with(" of 0")) << line;
    }
}

// A screen reader's press on a row's cell, its default and only action, opens
// that row as Return does, though the row pressed is not the current one.
TEST_F(ProgramWindowTest, AScreenReaderPressOpensTheRowPressed) {
    const struct {
        std::string row;
        std::string heard;
        std::string whereYouAre;
    } presses[] = {
        {"All states and territories", "All states and territories.", "Main > All states and territories"},
        {"Browse by region", "Browse by region.", "Main > Browse by region"},
    };
    for (const auto& press : presses) {
        const std::size_t before = saidCount();
        const QString row = QString::fromStdString(press.row);
        const std::string actions = run("/usr/bin/python3", {QStringLiteral(VANTORA_PRESS_LIST_ROW), "Vantora", row});
        EXPECT_EQ(actions, "Press") << press.row;
        EXPECT_TRUE(waitFor([&] {
            const auto said = speech.saidTexts();
            return std::any_of(said.begin() + static_cast<std::ptrdiff_t>(std::min(before, said.size())), said.end(),
                               [&](const std::string& line) { return line.starts_with(press.heard); });
        })) << press.row;
        EXPECT_EQ(textOf(accessibleTree(), "label", "Where you are"), press.whereYouAre) << press.row;
        keys({"Escape"});
        ASSERT_TRUE(waitFor([&] { return textOf(accessibleTree(), "label", "Where you are") == "Main menu"; }));
    }
}

TEST_F(ProgramWindowTest, WithOrcaRunningAMovedRowIsReadByOrcaAlone) {
    ASSERT_TRUE(testing::RealOrca::installed()) << "./test installs Orca";
    testing::RealOrca orca;
    ASSERT_TRUE(orca.start());
    ASSERT_TRUE(orcaSaid("Screen reader on.")) << orca.output().toStdString();

    // Up on the first row gives the edge line, which goes to Orca as an
    // announcement once the program has noticed Orca (before that, the
    // program says it itself).
    bool announcing = false;
    for (int attempt = 0; attempt < 20 && !announcing; ++attempt) {
        keys({"Up"});
        announcing = orcaSaid("Top. Browse by region. 1 of 8.", 0, 1500);
    }
    ASSERT_TRUE(announcing) << orca.output().toStdString();
    // Held in the window's status bar, an announcement is its text alone.
    for (const std::string& text : saidByOrca()) {
        if (text.find("Top. Browse by region.") != std::string::npos) {
            EXPECT_FALSE(text.starts_with("notification")) << text;
        }
        EXPECT_EQ(text.find(" panel"), std::string::npos) << "a container was announced: " << text;
    }

    const std::size_t before = saidCount();
    keys({"Down"});
    EXPECT_TRUE(orcaSaid("All states and territories", before)) << orca.output().toStdString();
    keys({"Down"});
    EXPECT_TRUE(orcaSaid("Quiz", before)) << orca.output().toStdString();
    waitFor([] { return false; }, 1500);
    const auto said = speech.saidTexts();
    for (std::size_t at = before; at < said.size(); ++at) {
        EXPECT_EQ(said[at].find("2 of 8."), std::string::npos) << said[at];
        EXPECT_EQ(said[at].find("3 of 8."), std::string::npos) << said[at];
    }
    orca.stop();
}

// A user whose screen reader runs before the program starts hears the first
// screen, its focused row included, from the screen reader alone: the
// program's own voice says nothing over it, and a screen reader found at start
// is no change to announce.
TEST_F(ProgramWindowTest, StartedUnderOrcaTheFirstScreenIsLeftToOrca) {
    ASSERT_TRUE(testing::RealOrca::installed()) << "./test installs Orca";
    program.kill();
    program.waitForFinished(10000);
    testing::RealOrca orca;
    ASSERT_TRUE(orca.start());
    ASSERT_TRUE(orcaSaid("Screen reader on.")) << orca.output().toStdString();

    QProcessEnvironment environment = program.processEnvironment();
    environment.insert("XDG_DATA_HOME", QString::fromStdString(scratch.file("started-under-orca")));
    program.setProcessEnvironment(environment);
    const std::size_t before = saidCount();
    program.start(QStringLiteral(VANTORA_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    EXPECT_TRUE(orcaSaid("Main menu", before)) << orca.output().toStdString();
    // The focused row is read by Orca, once, without the user moving.
    EXPECT_TRUE(orcaSaid("Browse by region", before)) << orca.output().toStdString();
    waitFor([] { return false; }, 4000);
    const auto byOrca = saidByOrca(before);
    EXPECT_EQ(std::count_if(byOrca.begin(), byOrca.end(),
                            [](const std::string& text) { return text.find("Browse by region") != std::string::npos; }),
              1);
    const auto said = speech.saidTexts();
    for (std::size_t at = before; at < said.size(); ++at)
        EXPECT_TRUE(said[at].starts_with("<speak>")) << "the program's own voice said: " << said[at];
    // Orca's marks stand between the words of what it says.
    for (const std::string& text : saidByOrca(before))
        EXPECT_EQ(text.find("will leave the lists"), std::string::npos) << text;
    orca.stop();
}

TEST_F(ProgramWindowTest, ClosingTheWindowEndsTheProgram) {
    run(QStringLiteral(VANTORA_CLOSE_WINDOW), {QString::fromStdString(window)});
    EXPECT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
}  // namespace vantora
