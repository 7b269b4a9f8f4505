#include "shell/KeyMonitor.h"

#include "base/Words.h"
#include "keys/KeyMap.h"
#include "keys/qt/QtKeyChord.h"
#include "window/MainWindow.h"

#include <QKeyEvent>

#include <algorithm>
#include <optional>

namespace vantora {
namespace {

std::optional<Command> boundCommand(const KeyChord& chord) {
    for (const Binding& bound : KeyMap::bindings(Words::current())) {
        if (std::find(bound.keys.begin(), bound.keys.end(), chord) != bound.keys.end()) return bound.command;
    }
    return std::nullopt;
}

}  // namespace

KeyMonitor::KeyMonitor(MainWindow& window) : QObject(&window), window(window) {}

bool KeyMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto& key = static_cast<const QKeyEvent&>(*event);
    const KeyChord chord = QtKeyChord::fromKeyEvent(key);
    const auto command = boundCommand(chord);
    if (!command) return false;
    if (key.isAutoRepeat() && !KeyMap::repeats(chord.chars)) return true;
    window.perform(*command);
    return true;
}

}  // namespace vantora
