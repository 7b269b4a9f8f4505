#pragma once

#include "keys/KeyChord.h"

#include <QKeySequence>

#include <optional>

class QKeyEvent;

// Qt's key events turned into the chords the binding tables are written in.
// Qt's own convention maps the modifiers: Command is Qt's Control modifier
// (Ctrl here, the Command key on a Mac), Control is Meta, Option is Alt.
namespace vantora::QtKeyChord {

KeyChord fromKeyEvent(const QKeyEvent& event);

// The key sequence of a menu item's key equivalent; none for characters no
// Qt key stands for.
std::optional<QKeySequence> toKeySequence(const KeyChord& chord);

}  // namespace vantora::QtKeyChord
