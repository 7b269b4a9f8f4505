#include "base/Words.h"
#include "keys/qt/QtKeyChord.h"

#include "keys/KeyMap.h"
#include "support/KeyChordPrinter.h"

#include <QInputDevice>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace vantora {
namespace {

using Mod = KeyChord::Modifier;

struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    KeyChord expected;
};

TEST(QtKeyChord, TranslatesKeyEventsIntoChords) {
    const Case cases[] = {
        {Qt::Key_Up, Qt::NoModifier, "", KeyChord(KeyChord::up)},
        {Qt::Key_Down, Qt::AltModifier | Qt::ControlModifier, "", KeyChord(KeyChord::down, Mod::option | Mod::command)},
        {Qt::Key_Up, Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier, "",
         KeyChord(KeyChord::up, Mod::shift | Mod::option | Mod::command)},
        {Qt::Key_PageDown, Qt::KeypadModifier, "", KeyChord(KeyChord::pageDown)},
        {Qt::Key_Home, Qt::NoModifier, "", KeyChord(KeyChord::home)},
        {Qt::Key_Return, Qt::NoModifier, "\r", KeyChord(KeyChord::returnKey)},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", KeyChord(KeyChord::enter)},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", KeyChord(KeyChord::escape)},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", KeyChord(KeyChord::deleteKey)},
        {Qt::Key_Delete, Qt::NoModifier, "\x7f", KeyChord("\uF728")},
        {Qt::Key_Tab, Qt::NoModifier, "\t", KeyChord(KeyChord::tab)},
        {Qt::Key_Backtab, Qt::ShiftModifier, "", KeyChord(KeyChord::tab, Mod::shift)},
        {Qt::Key_F1, Qt::NoModifier, "", KeyChord(KeyChord::f(1))},
        {Qt::Key_F7, Qt::NoModifier, "", KeyChord(KeyChord::f(7))},
        {Qt::Key_M, Qt::ShiftModifier | Qt::ControlModifier, "\r", KeyChord("m", Mod::shift | Mod::command)},
        {Qt::Key_R, Qt::MetaModifier, "\x12", KeyChord("r", Mod::control)},
        {Qt::Key_V, Qt::AltModifier | Qt::ControlModifier, "", KeyChord("v", Mod::option | Mod::command)},
        {Qt::Key_A, Qt::NoModifier, "a", KeyChord("a")},
        {Qt::Key_A, Qt::ShiftModifier, "A", KeyChord("a", Mod::shift)},
        {Qt::Key_Slash, Qt::ControlModifier, "", KeyChord("/", Mod::command)},
        {Qt::Key_Plus, Qt::ShiftModifier | Qt::ControlModifier, "", KeyChord("+", Mod::shift | Mod::command)},
        {Qt::Key_Period, Qt::ControlModifier, "", KeyChord(".", Mod::command)},
        {Qt::Key_Space, Qt::NoModifier, " ", KeyChord(" ")},
        {Qt::Key_Eacute, Qt::NoModifier, "\u00e9", KeyChord("\u00e9")},
        {Qt::Key_unknown, Qt::NoModifier, "\u00f1", KeyChord("\u00f1")},
        {Qt::Key_unknown, Qt::NoModifier, "\x01", KeyChord("")},
    };
    // A keyboard of the test's own, so no application-wide default keyboard is made.
    const QInputDevice keyboard("test keyboard", 1, QInputDevice::DeviceType::Keyboard);
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, 0, 0, 0, c.text, false, 1, &keyboard);
        EXPECT_EQ(QtKeyChord::fromKeyEvent(event), c.expected) << "key 0x" << std::hex << c.key;
    }
}

// A menu item's key sequence, pressed, comes back as the chord it was made
// from: the menu bar and the key monitor agree on every key of the tables.
TEST(QtKeyChord, MenuKeySequencesComeBackAsTheirChords) {
    // A device of the test's own: Qt's default keyboard is never freed.
    const QInputDevice keyboard("test keyboard", 1, QInputDevice::DeviceType::Keyboard);
    for (const auto& [chord, meaning] : KeyMap::allChords(Words::of(Words::Profile::linuxDesktop))) {
        const auto sequence = QtKeyChord::toKeySequence(chord);
        ASSERT_TRUE(sequence.has_value()) << meaning;
        const QKeyCombination combination = (*sequence)[0];
        const QKeyEvent event(QEvent::KeyPress, combination.key(), combination.keyboardModifiers(), 0, 0, 0,
                              QString(), false, 1, &keyboard);
        EXPECT_EQ(QtKeyChord::fromKeyEvent(event), chord) << meaning;
    }
    EXPECT_EQ(QtKeyChord::toKeySequence(KeyChord("c", Mod::option | Mod::command)), QKeySequence("Ctrl+Alt+C"));
    EXPECT_EQ(QtKeyChord::toKeySequence(KeyChord(KeyChord::f(6))), QKeySequence("F6"));
    EXPECT_FALSE(QtKeyChord::toKeySequence(KeyChord("\u00E9", Mod::command)).has_value());
}

}  // namespace
}  // namespace vantora
