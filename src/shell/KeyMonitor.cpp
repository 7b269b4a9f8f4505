#include "shell/KeyMonitor.h"

#include "keys/KeyMap.h"
#include "keys/qt/QtKeyChord.h"
#include "window/MainWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <utility>

namespace vantora {

KeyMonitor::KeyMonitor(MainWindow& window, std::function<void()> keyPressed, std::function<void(Command)> run)
    : QObject(&window), window(window), keyPressed(std::move(keyPressed)), run(std::move(run)) {}

bool KeyMonitor::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::KeyPress;
    // A menu bar key is announced by its shortcut override and never arrives
    // as a press; it still counts as the user's first key.
    if (!press && event->type() != QEvent::ShortcutOverride) return false;
    if (QApplication::activeModalWidget() != nullptr) return false;
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != &window) return false;
    // A press the focused widget left alone travels on to its parents; it
    // is looked at once, where it started.
    if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && focus != widget) return false;
    keyPressed();
    if (!press) return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    const KeyChord chord = QtKeyChord::fromKeyEvent(key);
    const auto command = KeyMap::aliasCommand(chord);
    if (!command) return false;
    if (!key.isAutoRepeat() || KeyMap::repeats(chord.chars)) run(*command);
    return true;
}

}  // namespace vantora
