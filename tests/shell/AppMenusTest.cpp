#include "WindowFixture.h"
#include "keys/KeyMap.h"
#include "shell/AppMenus.h"
#include "shell/ShellTexts.h"
#include "window/CardTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace vantora {
namespace {

void collect(const QList<QAction*>& actions, std::vector<QAction*>& into) {
    for (QAction* action : actions) {
        if (action->isSeparator()) continue;
        if (QMenu* sub = action->menu()) collect(sub->actions(), into);
        else into.push_back(action);
    }
}

class AppMenusTest : public testing::WindowTest {
protected:
    AppMenusTest()
        : menus(new AppMenus(*window, *navigator, *speaker, *settings,
                             {[this](Command command) {
                                  ran.push_back(command);
                                  window->perform(command);
                              },
                              [this] { ++quits; }})) {}

    std::vector<QAction*> items() const {
        std::vector<QAction*> all;
        collect(menus->bar().actions(), all);
        return all;
    }
    QAction* titled(const QString& title) const {
        for (QAction* action : items()) {
            if (action->text() == title) return action;
        }
        return nullptr;
    }

    AppMenus* menus;
    std::vector<Command> ran;
    int quits = 0;
};

TEST_F(AppMenusTest, TheMenusStandInTheirOrder) {
    QStringList titles;
    for (QAction* menu : menus->bar().actions()) titles << menu->text();
    EXPECT_EQ(titles, (QStringList{"Vantora", "Edit", "File", "Go", "Explore", "Speech", "Sound", "View", "Window",
                                   "Help"}));
    EXPECT_EQ(window->menuBar(), &menus->bar());
}

// The window's default and smallest sizes are its content's: the menu bar
// comes on top of them instead of taking the list's rows.
TEST_F(AppMenusTest, TheMenuBarAddsToTheWindowsSize) {
    const QWidget& content = *window->centralWidget();
    const QSize full(MainWindow::defaultWidth, MainWindow::defaultHeight);
    EXPECT_TRUE(testing::runUntil([&] { return content.size() == full; })) << content.height();
    const int bar = menus->bar().height();
    EXPECT_GT(bar, 0);
    EXPECT_EQ(window->size(), full + QSize(0, bar));
    EXPECT_EQ(window->minimumSize(), QSize(MainWindow::minimumWidth, MainWindow::minimumHeight + bar));
    window->resize(window->minimumSize());
    EXPECT_TRUE(testing::runUntil([&] {
        return content.size() == QSize(MainWindow::minimumWidth, MainWindow::minimumHeight);
    })) << content.height();
}

TEST_F(AppMenusTest, EveryCommandIsOneItemWithItsMenuKey) {
    std::map<std::string, int> count;
    for (QAction* action : items()) ++count[action->data().toString().toStdString()];
    for (const Command command : allCommands()) {
        EXPECT_EQ(count[std::string(rawValue(command))], 1) << rawValue(command);
        QAction* item = menus->item(command);
        ASSERT_NE(item, nullptr) << rawValue(command);
        const auto chord = KeyMap::menuKey(command);
        EXPECT_EQ(item->shortcut().isEmpty(), !chord.has_value()) << rawValue(command);
    }
    EXPECT_EQ(menus->item(Command::readCard)->shortcut(), QKeySequence("Ctrl+Shift+C"));
    EXPECT_EQ(menus->item(Command::highContrast)->shortcut(), QKeySequence("Ctrl+Alt+C"));
    EXPECT_EQ(menus->item(Command::musicDown)->shortcut(), QKeySequence("Ctrl+Alt+Down"));
    EXPECT_EQ(menus->item(Command::help)->shortcut(), QKeySequence("Ctrl+/"));
    EXPECT_EQ(menus->item(Command::settings)->shortcut(), QKeySequence("Ctrl+,"));
    EXPECT_EQ(menus->item(Command::biggerText)->shortcut(), QKeySequence("Ctrl+="));
    EXPECT_EQ(menus->item(Command::mainMenu)->text(), "Main Menu");
    EXPECT_EQ(menus->item(Command::keysHelp)->text(), "Keys");
}

TEST_F(AppMenusTest, NoTwoItemsShareAKey) {
    std::map<QString, QString> byKey;
    for (QAction* action : items()) {
        if (action->shortcut().isEmpty()) continue;
        const QString key = action->shortcut().toString();
        EXPECT_FALSE(byKey.contains(key)) << key.toStdString() << ": " << byKey[key].toStdString() << " and "
                                          << action->text().toStdString();
        byKey[key] = action->text();
    }
    EXPECT_TRUE(byKey.contains("Ctrl+Q"));
    EXPECT_TRUE(byKey.contains("Ctrl+W"));
}

TEST_F(AppMenusTest, TheEditItemsCarryTheirKeysAndActOnTheFocus) {
    struct Expected {
        const char* title;
        const char* key;
    };
    for (const Expected& e : {Expected{"Undo", "Ctrl+Z"}, Expected{"Redo", "Ctrl+Shift+Z"}, Expected{"Cut", "Ctrl+X"},
                              Expected{"Copy", "Ctrl+C"}, Expected{"Paste", "Ctrl+V"}, Expected{"Delete", ""},
                              Expected{"Select All", "Ctrl+A"}}) {
        QAction* action = titled(e.title);
        ASSERT_NE(action, nullptr) << e.title;
        EXPECT_EQ(action->shortcut(), QKeySequence(e.key)) << e.title;
        EXPECT_FALSE(action->data().isValid()) << e.title;
    }
    QClipboard& clipboard = *QGuiApplication::clipboard();
    clipboard.setText("kept");
    window->focusList();
    testing::settle();
    titled("Copy")->trigger();
    EXPECT_EQ(clipboard.text(), "Browse by region");

    openTexas();
    navigator->handle(Key::of(Key::Kind::enter));  // the overview, read onto the card
    testing::settle();
    window->perform(Command::readCard);
    ASSERT_TRUE(testing::runUntil([&] { return window->focusRingTarget() == "card"; }));
    EXPECT_FALSE(window->card().textCursor().hasSelection());
    titled("Select All")->trigger();
    EXPECT_TRUE(window->card().textCursor().hasSelection());
    titled("Delete")->trigger();  // the card is read-only
    EXPECT_TRUE(window->card().textCursor().hasSelection());
}

// The Edit items are validated by whatever has the focus: on the list only
// Copy does anything; on the read-only card, Select All and, with a
// selection, Copy.
TEST_F(AppMenusTest, EditItemsAreAvailableOnlyWhereTheFocusCanUseThem) {
    const auto enabledItems = [&] {
        menus->validate();
        QStringList enabled;
        for (const char* title : {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"})
            if (titled(title)->isEnabled()) enabled << title;
        return enabled;
    };
    window->focusList();
    testing::settle();
    QGuiApplication::clipboard()->setText("something to paste");
    EXPECT_EQ(enabledItems(), QStringList{"Copy"});

    openTexas();
    navigator->handle(Key::of(Key::Kind::enter));  // the overview, read onto the card
    testing::settle();
    window->perform(Command::readCard);
    ASSERT_TRUE(testing::runUntil([&] { return window->focusRingTarget() == "card"; }));
    EXPECT_EQ(enabledItems(), QStringList{"Select All"});
    titled("Select All")->trigger();
    EXPECT_EQ(enabledItems(), (QStringList{"Copy", "Select All"}));
}

TEST_F(AppMenusTest, CheckMarksAndTheVoiceTitleFollowTheSettings) {
    for (const std::string level : {"essential", "none", "all"}) {
        navigator->setLevel(level);
        menus->validate();
        for (QAction* item : menus->levelItems())
            EXPECT_EQ(item->isChecked(), item->data().toString().toStdString() == level) << level;
    }
    ASSERT_EQ(menus->levelItems().size(), 3u);
    EXPECT_EQ(menus->levelItems()[1]->text(), "Only what I cannot hear or read for myself");
    menus->levelItems()[1]->trigger();
    EXPECT_EQ(settings->speechLevel, "essential");
    EXPECT_TRUE(menus->levelItems()[1]->isChecked());
    EXPECT_FALSE(menus->levelItems()[0]->isChecked());

    const bool before = settings->menuSounds;
    menus->item(Command::menuSounds)->trigger();
    EXPECT_EQ(settings->menuSounds, !before);
    EXPECT_EQ(menus->item(Command::menuSounds)->isChecked(), !before);
    menus->item(Command::highContrast)->trigger();
    EXPECT_EQ(menus->item(Command::highContrast)->isChecked(), navigator->effectiveHighContrast());
    EXPECT_TRUE(navigator->effectiveHighContrast());
    EXPECT_EQ(menus->item(Command::switchVoice)->text().toStdString(), "Switch Voice (now the Mac voice)");
}

TEST_F(AppMenusTest, CommandItemsAreDisabledWhileAModalDialogIsUp) {
    QDialog dialog(window.get());
    dialog.setModal(true);
    dialog.open();
    ASSERT_TRUE(testing::runUntil([&] { return !menus->item(Command::repeatLast)->isEnabled(); }));
    for (const Command command : allCommands()) EXPECT_FALSE(menus->item(command)->isEnabled()) << rawValue(command);
    menus->item(Command::repeatLast)->trigger();
    EXPECT_TRUE(ran.empty());
    dialog.close();
    ASSERT_TRUE(testing::runUntil([&] { return menus->item(Command::repeatLast)->isEnabled(); }));
    menus->item(Command::repeatLast)->trigger();
    EXPECT_EQ(ran, (std::vector<Command>{Command::repeatLast}));
}

TEST_F(AppMenusTest, QuitAsksTheShellAndHideMinimises) {
    titled("Quit Vantora")->trigger();
    EXPECT_EQ(quits, 1);
    titled("Hide Vantora")->trigger();
    EXPECT_TRUE(testing::runUntil([&] { return window->isMinimized(); }));
    EXPECT_EQ(titled("Hide Others"), nullptr);
    EXPECT_EQ(titled("Show All"), nullptr);
}

}  // namespace
}  // namespace vantora
