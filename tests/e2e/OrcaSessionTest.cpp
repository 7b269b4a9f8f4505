#include "AccessibilityBus.h"
#include "OrcaSpeech.h"
#include "PrivateSpeechDispatcher.h"
#include "ProgramProcesses.h"
#include "base/Words.h"
#include "keys/KeyHelp.h"
#include "settings/Settings.h"
#include "shell/ShellTexts.h"
#include "support/ScratchFolder.h"
#include "support/sanitizer/KnownLibraryLeaks.h"
#include "support/ShippedData.h"
#include "wording/SayCompare.h"
#include "wording/SayEntries.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <stdexcept>
#include <regex>
#include <string>
#include <vector>

namespace vantora {
namespace {

using testing::liveness;

const Entry& entryNamed(const std::string& name) {
    const auto& entries = testing::shippedData().entries();
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.name == name; });
    if (found == entries.end()) throw std::runtime_error("no entry named " + name);
    return *found;
}

bool mentionsPanel(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text.find("panel") != std::string::npos;
}

// A whole session of a keyboard user whose Orca runs from before the program
// starts until after it has quit, heard through a private speech-dispatcher:
// Orca reads the lists, the program hands it what Orca cannot know, and the
// program's own speech client says nothing.
class OrcaSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs a display (./test runs under xvfb-run)";
        ASSERT_TRUE(testing::RealOrca::installed()) << "./test installs Orca";
        ASSERT_TRUE(speech.started()) << speech.problem();
        ASSERT_TRUE(orca.start());
        ASSERT_TRUE(testing::orcaSaid(speech, "Screen reader on.", 0, liveness)) << orca.output().toStdString();
    }

    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(liveness);
        }
        orca.stop();
    }

    void startProgram() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", QString::fromStdString(scratch.path()));
        environment.insert("ALSOFT_DRIVERS", "null");
        // The program may quit with screen-reader messages still pending in
        // libdbus; a sanitized program passes over such library leaks as the
        // tests do.
        const std::string leakOptions = testing::knownLeaksOptions(scratch.file("known-leaks.txt"));
        environment.insert("LSAN_OPTIONS", QString::fromStdString(leakOptions));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sessionStart = speech.saidTexts().size();
        program.start(QStringLiteral(VANTORA_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(liveness));
        ASSERT_TRUE(testing::orcaSaid(speech, "Vantora. Main menu", sessionStart, liveness)) << transcript();
        std::string window = testing::run("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Vantora"});
        ASSERT_FALSE(window.empty());
        window = window.substr(0, window.find('\n'));
        testing::run("xdotool", {"windowfocus", "--sync", QString::fromStdString(window)});
    }

    // Types the keys and waits for Orca to say a text that begins with
    // `start`; that text is the program's announcement, which the session
    // must hear once each time it is asked for. Returns it.
    std::string step(const QStringList& keys, const std::string& start) {
        const std::size_t from = speech.saidTexts().size();
        testing::pressKeys(keys);
        std::string heard;
        testing::waitFor([&] {
            for (const std::string& text : testing::saidByOrca(speech, from))
                if (text.starts_with(start)) heard = text;
            return !heard.empty();
        }, liveness);
        EXPECT_FALSE(heard.empty()) << "after " << keys.join(' ').toStdString() << ", not heard: " << start << "\n"
                                    << transcript();
        if (!heard.empty()) announcements.push_back(heard);
        return heard;
    }
    // A step whose announcement is known in full.
    void says(const QStringList& keys, const std::string& announcement) {
        const std::string heard = step(keys, announcement);
        EXPECT_EQ(heard, announcement);
    }

    // The quiz's answer rows, read from the accessible tree once the question
    // that begins with `question` is on the screen.
    std::vector<std::string> answerRows(const std::string& question) {
        std::vector<std::string> rows;
        testing::waitFor([&] {
            rows.clear();
            bool asked = false;
            for (const std::string& line : testing::accessibleTree()) {
                const auto parts = testing::fields(line);
                if (parts.size() != 5) continue;
                if (parts[1] == "frame") asked = parts[2].starts_with(question);
                if (parts[1] == "table cell") rows.push_back(parts[2]);
            }
            return asked && !rows.empty();
        }, liveness);
        return rows;
    }
    // Moves from the first row to the row at `index` and chooses it.
    static QStringList choose(std::ptrdiff_t index) {
        QStringList keys;
        for (std::ptrdiff_t row = 0; row < index; ++row) keys << "Down";
        return keys << "Return";
    }

    std::string transcript() const {
        std::string all = "Orca said:\n";
        for (const std::string& text : testing::saidByOrca(speech, sessionStart)) all += "  " + text + "\n";
        return all;
    }

    // Each announcement was heard in the order of the steps, and as many
    // times as the steps asked for it: never left out, never said twice.
    void expectEachAnnouncementHeardOnceInOrder() {
        const auto texts = testing::saidByOrca(speech, sessionStart);
        auto next = texts.begin();
        for (const std::string& announcement : announcements) {
            const auto found = std::find(next, texts.end(), announcement);
            EXPECT_NE(found, texts.end()) << "out of order: " << announcement << "\n" << transcript();
            if (found != texts.end()) next = found + 1;
            EXPECT_EQ(std::count(texts.begin(), texts.end(), announcement),
                      std::count(announcements.begin(), announcements.end(), announcement))
                << announcement << "\n" << transcript();
        }
    }

    // A question moved on to after an answer was asked with the verdict;
    // Orca reads its rows, and nothing asks it a second time.
    void expectEachQuestionAskedOnce() {
        static const std::regex question("Question [0-9]+ of [0-9]+\\. [^?]*\\?");
        const auto texts = testing::saidByOrca(speech, sessionStart);
        for (const std::string& announcement : announcements) {
            std::smatch asked;
            if (!std::regex_search(announcement, asked, question)) continue;
            EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                    [&](const std::string& text) { return text.find(asked[0]) != std::string::npos; }),
                      1)
                << asked[0] << "\n" << transcript();
        }
    }

    testing::PrivateSpeechDispatcher speech;
    testing::ScratchFolder scratch;
    testing::RealOrca orca;
    QProcess program;
    std::size_t sessionStart = 0;
    std::vector<std::string> announcements;
};

TEST_F(OrcaSessionTest, AKeyboardSessionIsHeardFromOrcaAloneAndEachScreenOnce) {
    const Words& words = Words::of(Words::Profile::linuxDesktop);
    startProgram();
    if (HasFatalFailure()) return;

    // The first screen is Orca's to read: the window and its list, once.
    testing::waitFor([] { return false; }, 3000);
    const auto atStart = testing::saidByOrca(speech, sessionStart);
    EXPECT_EQ(std::count_if(atStart.begin(), atStart.end(),
                            [](const std::string& text) { return text.starts_with("Vantora. Main menu"); }),
              1)
        << transcript();

    // A row moved to is read by Orca, not announced by the program.
    testing::pressKeys({"Down"});
    EXPECT_TRUE(testing::orcaSaid(speech, "All states and territories", sessionStart, liveness)) << transcript();
    says({"Return"}, "All states and territories. Type to narrow the list. Alabama. 1 of 56.");
    says({"t", "e", "x"}, "T E X. Texas. 1 of 1.");
    says({"Return"}, "Texas. Overview. 1 of 10.");
    testing::pressKeys({"Down"});
    EXPECT_TRUE(testing::orcaSaid(speech, "Capital: Austin", sessionStart, liveness)) << transcript();
    says({"Return"}, Say::capital(entryNamed("Texas")));

    // The quiz: the rows are read from the tree, the right answer from the data.
    says({"ctrl+3"}, "Quiz. Capital cities. 1 of 3.");
    static const std::regex asked("What is the capital of (.+)\\?");
    std::smatch place;
    const std::string first = step({"Return"}, "Question 1 of 10. What is the capital of ");
    ASSERT_TRUE(std::regex_search(first, place, asked)) << first;
    const std::string firstAnswer = entryNamed(place[1]).capital;
    auto rows = answerRows("Question 1 of 10.");
    const auto right = std::find(rows.begin(), rows.end(), firstAnswer);
    ASSERT_NE(right, rows.end()) << firstAnswer << " among " << ::testing::PrintToString(rows);
    const std::string second = step(choose(right - rows.begin()), "Correct. Question 2 of 10. What is the capital of ");
    ASSERT_TRUE(std::regex_search(second, place, asked)) << second;
    const std::string secondAnswer = entryNamed(place[1]).capital;
    rows = answerRows("Question 2 of 10.");
    const auto wrong = std::find_if(rows.begin(), rows.end(), [&](const std::string& row) { return row != secondAnswer; });
    ASSERT_NE(wrong, rows.end());
    step(choose(wrong - rows.begin()), "No. The answer is " + secondAnswer + ". Question 3 of 10. ");
    answerRows("Question 3 of 10.");
    says({"Escape"}, "Leave the quiz? You have 1 of 2 so far. No, keep going. 1 of 2.");
    says({"Down", "Return"}, "Quiz. Capital cities. 1 of 3.");

    says({"ctrl+4"}, "Compare two states. Choose the first. Type to narrow. Alabama. 1 of 56.");
    says({"o", "h", "i"}, "O H I. Ohio. 1 of 1.");
    says({"Return"}, "Compare Ohio with which? Type to narrow. Alabama. 1 of 55.");
    says({"t", "e", "x"}, "T E X. Texas. 1 of 1.");
    says({"Return"}, "Ohio compared with Texas. Population. 1 of 7.");
    says({"Return"}, Say::comparePopulation(entryNamed("Ohio"), entryNamed("Texas")));

    says({"ctrl+comma"}, "Settings. Changes save as you make them. Voice, Orca. 1 of 7.");
    says({"m", "u"}, "M U. Music volume, 35 percent. 1 of 1.");
    // Orca ends a text that has no full stop with one.
    says({"Right"}, "45 percent.");

    says({"F1"}, "Help and about. Keys. 1 of 4.");
    says({"Return"}, KeyHelp::text(words));
    says({"ctrl+shift+m"}, "Vantora. Main menu. Browse by region. 1 of 8.");

    says({"ctrl+q"}, std::string(ShellTexts::goodbye));
    ASSERT_TRUE(program.waitForFinished(liveness));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_DOUBLE_EQ(Settings(scratch.path() + "/Vantora/settings.json").musicVolume, 0.45);

    expectEachAnnouncementHeardOnceInOrder();
    expectEachQuestionAskedOnce();
    for (const auto& said : speech.said())
        EXPECT_EQ(said.client.find(":vantora:"), std::string::npos) << "the program's own voice said: " << said.text;
    for (const std::string& text : testing::saidByOrca(speech, sessionStart)) {
        EXPECT_FALSE(mentionsPanel(text)) << "a container was announced: " << text;
        EXPECT_EQ(text.find(words.screenReaderStarted()), std::string::npos) << "a screen reader found at start: " << text;
    }
}

}  // namespace
}  // namespace vantora
