#pragma once

#include "keys/KeyChord.h"

class QKeyEvent;

// Qt's key events turned into the chords the binding tables are written in.
// Qt's own convention maps the modifiers: Command is Qt's Control modifier
// (Ctrl here, the Command key on a Mac), Control is Meta, Option is Alt.
namespace vantora::QtKeyChord {

KeyChord fromKeyEvent(const QKeyEvent& event);

}  // namespace vantora::QtKeyChord
