#include "shell/AppMenus.h"

#include "base/Identity.h"
#include "keys/KeyMap.h"
#include "keys/qt/QtKeyChord.h"
#include "nav/Navigator.h"
#include "settings/Settings.h"
#include "settings/SpeechLevels.h"
#include "shell/ShellTexts.h"
#include "speech/Speaker.h"
#include "window/ListTable.h"
#include "window/MainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <utility>

namespace vantora {
namespace {

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string commandTitle(Command command, const Words& words) {
    if (const auto bound = KeyMap::binding(command, words)) return bound->title;
    for (const auto& unkeyed : KeyMap::unkeyed()) {
        if (unkeyed.command == command) return unkeyed.title;
    }
    return std::string(rawValue(command));
}

QKeySequence commandKey(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

bool modalDialogUp() { return QApplication::activeModalWidget() != nullptr; }

// Whether a text widget can do an Edit item's work now, as its own context
// menu would tell.
template <typename Text>
bool textCan(const Text& text, std::string_view slot) {
    const bool editable = !text.isReadOnly();
    const bool selected = text.textCursor().hasSelection();
    if (slot == "undo") return editable && text.document()->isUndoAvailable();
    if (slot == "redo") return editable && text.document()->isRedoAvailable();
    if (slot == "cut" || slot == "delete") return editable && selected;
    if (slot == "copy") return selected;
    if (slot == "paste") return editable && text.canPaste();
    if (slot == "selectAll") return !text.document()->isEmpty();
    return false;
}

bool lineCan(const QLineEdit& line, std::string_view slot) {
    const bool editable = !line.isReadOnly();
    const bool selected = line.hasSelectedText() && line.echoMode() == QLineEdit::Normal;
    if (slot == "undo") return editable && line.isUndoAvailable();
    if (slot == "redo") return editable && line.isRedoAvailable();
    if (slot == "cut" || slot == "delete") return editable && selected;
    if (slot == "copy") return selected;
    if (slot == "paste") return editable && !QGuiApplication::clipboard()->text().isEmpty();
    if (slot == "selectAll") return !line.text().isEmpty();
    return false;
}

}  // namespace

AppMenus::AppMenus(MainWindow& window, Navigator& navigator, Speaker& speaker, Settings& settings, Hooks hooks)
    : QObject(&window), window(window), navigator(navigator), speaker(speaker), settings(settings),
      hooks(std::move(hooks)) {
    menuBar = new QMenuBar(&window);
    buildApplicationMenu();
    buildEditMenu();
    QMenu* file = addMenu(ShellTexts::Menu::file);
    addPlain(*file, ShellTexts::Menu::closeWindow, [this] { this->window.close(); })
        ->setShortcut(commandKey(Qt::Key_W));
    QMenu* go = addMenu(ShellTexts::Menu::go);
    addCommand(*go, Command::back);
    addCommand(*go, Command::mainMenu);
    go->addSeparator();
    addCommand(*go, Command::readCard);
    QMenu* explore = addMenu(ShellTexts::Menu::explore);
    for (const Command command : {Command::browse, Command::allStates, Command::quiz, Command::compare})
        addCommand(*explore, command);
    explore->addSeparator();
    addCommand(*explore, Command::randomFact);
    QMenu* speech = addMenu(ShellTexts::Menu::speech);
    for (const Command command : {Command::switchVoice, Command::repeatLast, Command::stopSpeech})
        addCommand(*speech, command);
    speech->addSeparator();
    buildLevelMenu(*speech);
    QMenu* sound = addMenu(ShellTexts::Menu::sound);
    for (const Command command : {Command::musicDown, Command::musicUp, Command::soundDown, Command::soundUp})
        addCommand(*sound, command);
    sound->addSeparator();
    addCommand(*sound, Command::menuSounds)->setCheckable(true);
    QMenu* view = addMenu(ShellTexts::Menu::view);
    for (const Command command : {Command::biggerText, Command::smallerText, Command::normalText})
        addCommand(*view, command);
    view->addSeparator();
    addCommand(*view, Command::highContrast)->setCheckable(true);
    QMenu* windowMenu = addMenu(ShellTexts::Menu::window);
    addPlain(*windowMenu, ShellTexts::Menu::minimize, [this] { this->window.showMinimized(); })
        ->setShortcut(commandKey(Qt::Key_M));
    addPlain(*windowMenu, ShellTexts::Menu::zoom, [this] {
        if (this->window.isMaximized()) this->window.showNormal();
        else this->window.showMaximized();
    });
    QMenu* help = addMenu(ShellTexts::Menu::help);
    for (const Command command : {Command::help, Command::keysHelp, Command::navigationHelp}) addCommand(*help, command);
    help->addSeparator();
    addCommand(*help, Command::supportFolder);
    window.installMenuBar(menuBar);
    window.installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &AppMenus::validate);
    validate();
}

// The program's own menu. Hiding the program means minimising its window;
// hiding the other programs and showing them all again have no counterpart
// on a Linux desktop and are left out.
void AppMenus::buildApplicationMenu() {
    QMenu* app = addMenu(C::appName);
    addCommand(*app, Command::about);
    addCommand(*app, Command::checkUpdates);
    app->addSeparator();
    addCommand(*app, Command::settings);
    app->addSeparator();
    addPlain(*app, ShellTexts::Menu::hide(), [this] { window.showMinimized(); })->setShortcut(commandKey(Qt::Key_H));
    app->addSeparator();
    addPlain(*app, ShellTexts::Menu::quit(), [this] { hooks.quit(); })->setShortcut(commandKey(Qt::Key_Q));
}

// The Edit items act on whatever has the keyboard focus.
void AppMenus::buildEditMenu() {
    QMenu* edit = addMenu(ShellTexts::Menu::edit);
    struct EditItem {
        std::string_view title;
        QKeySequence key;
        const char* slot;
    };
    const EditItem before[] = {
        {ShellTexts::Menu::undo, commandKey(Qt::Key_Z), "undo"},
        {ShellTexts::Menu::redo, commandKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier), "redo"},
    };
    const EditItem after[] = {
        {ShellTexts::Menu::cut, commandKey(Qt::Key_X), "cut"},
        {ShellTexts::Menu::copy, commandKey(Qt::Key_C), "copy"},
        {ShellTexts::Menu::paste, commandKey(Qt::Key_V), "paste"},
        {ShellTexts::Menu::deleteItem, {}, "delete"},
        {ShellTexts::Menu::selectAll, commandKey(Qt::Key_A), "selectAll"},
    };
    const auto add = [&](const EditItem& item) {
        QAction* action = addPlain(*edit, item.title, [this, slot = item.slot] { editFocus(slot); });
        action->setShortcut(item.key);
        editItems.emplace_back(item.slot, action);
    };
    for (const EditItem& item : before) add(item);
    edit->addSeparator();
    for (const EditItem& item : after) add(item);
    edit->addSeparator();
    addCommand(*edit, Command::findFilter);
}

void AppMenus::buildLevelMenu(QMenu& speech) {
    QMenu* feedback = speech.addMenu(qs(ShellTexts::Menu::spokenFeedback));
    feedback->setWindowTitle(qs(ShellTexts::Menu::spokenFeedback));
    connect(feedback, &QMenu::aboutToShow, this, &AppMenus::validate);
    for (std::size_t i = 0; i < C::speechLevels.size(); ++i) {
        const std::string level(C::speechLevels[i]);
        QAction* action = feedback->addAction(qs(C::speechLabels[i]));
        action->setCheckable(true);
        action->setData(qs(level));
        connect(action, &QAction::triggered, this, [this, level] {
            if (modalDialogUp()) return;
            navigator.setLevel(level);
            validate();
        });
        levels.push_back(action);
    }
}

// A menu's window title is the name a screen reader gives its popup.
QMenu* AppMenus::addMenu(std::string_view title) {
    QMenu* menu = menuBar->addMenu(qs(title));
    menu->setWindowTitle(qs(title));
    return menu;
}

QAction* AppMenus::addCommand(QMenu& menu, Command command) {
    QAction* action = menu.addAction(qs(commandTitle(command, navigator.words)));
    action->setData(qs(rawValue(command)));
    if (const auto chord = KeyMap::menuKey(command)) {
        if (const auto key = QtKeyChord::toKeySequence(*chord)) action->setShortcut(*key);
    }
    connect(action, &QAction::triggered, this, [this, command] {
        if (modalDialogUp()) return;
        hooks.run(command);
        validate();
    });
    connect(&menu, &QMenu::aboutToShow, this, &AppMenus::validate, Qt::UniqueConnection);
    commandItems.emplace_back(command, action);
    return action;
}

QAction* AppMenus::addPlain(QMenu& menu, std::string_view title, std::function<void()> action) {
    QAction* item = menu.addAction(qs(title));
    if (action) connect(item, &QAction::triggered, this, std::move(action));
    return item;
}

QAction* AppMenus::item(Command command) const {
    const auto found = std::find_if(commandItems.begin(), commandItems.end(),
                                    [command](const auto& entry) { return entry.first == command; });
    return found == commandItems.end() ? nullptr : found->second;
}

// The Edit items carry no command: whatever has the focus decides, so that
// Paste on the list or Undo with nothing to undo is shown unavailable.
bool AppMenus::focusCan(std::string_view slot) const {
    const QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) return false;
    // The list copies its row, always; it has nothing else to edit.
    if (focus == &window.listScroll()) return slot == "copy";
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(focus)) return textCan(*text, slot);
    if (const auto* rich = qobject_cast<const QTextEdit*>(focus)) return textCan(*rich, slot);
    if (const auto* line = qobject_cast<const QLineEdit*>(focus)) return lineCan(*line, slot);
    return false;
}

void AppMenus::validate() {
    const bool enabled = !modalDialogUp() && window.isEnabled();
    for (const auto& [command, action] : commandItems) action->setEnabled(enabled);
    for (const auto& [slot, action] : editItems) action->setEnabled(focusCan(slot));
    for (QAction* level : levels) level->setChecked(level->data().toString().toStdString() == settings.speechLevel);
    item(Command::menuSounds)->setChecked(settings.menuSounds);
    item(Command::highContrast)->setChecked(navigator.effectiveHighContrast());
    item(Command::switchVoice)
        ->setText(qs(ShellTexts::Menu::switchVoice(navigator.words, speaker.voiceOverMode())));
}

bool AppMenus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked) {
        // The modal dialog is registered only after the event; look again
        // once it has settled.
        QMetaObject::invokeMethod(this, &AppMenus::validate, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

// The list copies its row through the window; text widgets do their own
// editing through their slots of the same names.
void AppMenus::editFocus(const char* slot) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) return;
    if (focus == &window.listScroll()) {
        if (std::string_view(slot) == "copy") window.listCopy();
        return;
    }
    if (std::string_view(slot) == "delete") {
        if (auto* text = qobject_cast<QPlainTextEdit*>(focus); text && !text->isReadOnly())
            text->textCursor().removeSelectedText();
        else if (auto* rich = qobject_cast<QTextEdit*>(focus); rich && !rich->isReadOnly())
            rich->textCursor().removeSelectedText();
        else if (auto* line = qobject_cast<QLineEdit*>(focus); line && !line->isReadOnly())
            line->del();
        return;
    }
    const QByteArray signature = QByteArray(slot) + "()";
    if (focus->metaObject()->indexOfSlot(signature.constData()) >= 0) QMetaObject::invokeMethod(focus, slot);
}

}  // namespace vantora
