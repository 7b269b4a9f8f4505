#include "WindowFixture.h"
#include "shell/KeyMonitor.h"
#include "window/ListTable.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <vector>

namespace vantora {
namespace {

class KeyMonitorTest : public testing::WindowTest {
protected:
    KeyMonitorTest() : monitor(*window, [this] { ++presses; }, [this](Command command) { ran.push_back(command); }) {
        qApp->installEventFilter(&monitor);
        window->focusList();
        testing::settle();
    }
    ~KeyMonitorTest() override { qApp->removeEventFilter(&monitor); }

    // Delivers a key press to a widget the way the application does, through
    // the application's event filters.
    static bool press(QWidget& to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), repeat);
        QApplication::sendEvent(&to, &event);
        return event.isAccepted();
    }

    KeyMonitor monitor;
    int presses = 0;
    std::vector<Command> ran;
};

TEST_F(KeyMonitorTest, AliasKeysRunTheirCommandsAndMenuKeysAreLeftToTheMenuBar) {
    press(window->listScroll(), Qt::Key_F1);
    press(window->listScroll(), Qt::Key_F6);
    press(window->listScroll(), Qt::Key_R, Qt::MetaModifier);         // Control R
    press(window->listScroll(), Qt::Key_Slash, Qt::ControlModifier);  // Command /: the menu's key
    press(window->listScroll(), Qt::Key_Down);                        // a list key
    EXPECT_EQ(ran, (std::vector<Command>{Command::help, Command::randomFact, Command::repeatLast}));
    EXPECT_GT(presses, 0);
}

TEST_F(KeyMonitorTest, AMenuBarKeyCountsAsAKeyPress) {
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Q, Qt::ControlModifier);
    QApplication::sendEvent(&window->listScroll(), &override);
    EXPECT_FALSE(override.isAccepted());
    EXPECT_GT(presses, 0);
    EXPECT_TRUE(ran.empty());
}

TEST_F(KeyMonitorTest, HeldKeysRepeatOnlyWhereRepeatingMakesSense) {
    press(window->listScroll(), Qt::Key_F3, Qt::NoModifier, true);
    press(window->listScroll(), Qt::Key_F3, Qt::NoModifier, true);
    press(window->listScroll(), Qt::Key_F6, Qt::NoModifier, true);
    EXPECT_EQ(ran, (std::vector<Command>{Command::musicUp, Command::musicUp}));
}

TEST_F(KeyMonitorTest, EverythingPassesWhileAModalDialogIsUpAndOtherWindowsAreLeftAlone) {
    QDialog dialog(window.get());
    auto* field = new QLineEdit(&dialog);
    dialog.setModal(true);
    dialog.open();
    ASSERT_TRUE(testing::runUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    press(*field, Qt::Key_F1);
    press(window->listScroll(), Qt::Key_F1);
    dialog.close();
    testing::settle();

    QWidget other;
    press(other, Qt::Key_F1);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(presses, 0);
}

}  // namespace
}  // namespace vantora
