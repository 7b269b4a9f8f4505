#pragma once

#include "keys/Command.h"

#include <QObject>

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace vantora {

class MainWindow;
class Navigator;
class Settings;
class Speaker;

// The menu bar, generated from the binding tables so that every command is
// an item with its key and the menus never disagree with the keys help. The
// items are brought up to date (check marks, the voice in use) whenever a
// menu opens, and every command item is disabled while a modal dialog
// blocks the window, so no command runs behind a dialog.
class AppMenus : public QObject {
public:
    struct Hooks {
        std::function<void(Command)> run;
        std::function<void()> quit;
    };

    AppMenus(MainWindow& window, Navigator& navigator, Speaker& speaker, Settings& settings, Hooks hooks);

    QMenuBar& bar() const { return *menuBar; }
    // The item of a command; every command has exactly one.
    QAction* item(Command command) const;
    const std::vector<QAction*>& levelItems() const { return levels; }
    // Brings check marks, titles and enabled states up to date.
    void validate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenu* addMenu(std::string_view title);
    QAction* addCommand(QMenu& menu, Command command);
    QAction* addPlain(QMenu& menu, std::string_view title, std::function<void()> action);
    void buildApplicationMenu();
    void buildEditMenu();
    void buildLevelMenu(QMenu& speech);
    void editFocus(const char* slot);
    bool focusCan(std::string_view slot) const;

    MainWindow& window;
    Navigator& navigator;
    Speaker& speaker;
    Settings& settings;
    Hooks hooks;
    QMenuBar* menuBar = nullptr;
    std::vector<std::pair<Command, QAction*>> commandItems;
    std::vector<QAction*> levels;
    std::vector<std::pair<std::string_view, QAction*>> editItems;
};

}  // namespace vantora
