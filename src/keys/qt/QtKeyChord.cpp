#include "keys/qt/QtKeyChord.h"

#include <QKeyEvent>
#include <QString>

#include <array>
#include <utility>

namespace vantora::QtKeyChord {
namespace {

struct SpecialKey {
    int key;
    std::string_view chars;
};

// Keys that type no text get the characters the tables use for them. Forward
// Delete and Insert get the Mac's own characters, so they are never mistaken
// for Backspace or typing.
const std::array<SpecialKey, 16> specialKeys = {{
    {Qt::Key_Up, KeyChord::up},
    {Qt::Key_Down, KeyChord::down},
    {Qt::Key_Left, KeyChord::left},
    {Qt::Key_Right, KeyChord::right},
    {Qt::Key_Home, KeyChord::home},
    {Qt::Key_End, KeyChord::end},
    {Qt::Key_PageUp, KeyChord::pageUp},
    {Qt::Key_PageDown, KeyChord::pageDown},
    {Qt::Key_Return, KeyChord::returnKey},
    {Qt::Key_Enter, KeyChord::enter},
    {Qt::Key_Escape, KeyChord::escape},
    {Qt::Key_Backspace, KeyChord::deleteKey},
    {Qt::Key_Tab, KeyChord::tab},
    {Qt::Key_Backtab, KeyChord::tab},
    {Qt::Key_Delete, "\uF728"},
    {Qt::Key_Insert, "\uF727"},
}};

struct ModifierPair {
    Qt::KeyboardModifier qt;
    ModifierFlags bit;
};

const std::array<ModifierPair, 4> modifierPairs = {{
    {Qt::ControlModifier, KeyChord::Modifier::command},
    {Qt::MetaModifier, KeyChord::Modifier::control},
    {Qt::AltModifier, KeyChord::Modifier::option},
    {Qt::ShiftModifier, KeyChord::Modifier::shift},
}};

constexpr int firstSpecialKey = Qt::Key_Escape;  // Qt's codes below this are Unicode characters

bool isScalarValue(int code) { return code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF); }

// What the event's text gives when the key code names no character (an input
// method, an unknown key): kept only when it holds no control characters.
std::string printableText(const QKeyEvent& event) {
    const QString text = event.text();
    for (const QChar unit : text) {
        if (unit.category() == QChar::Other_Control) return {};
    }
    return text.toStdString();
}

std::string charactersIgnoringModifiers(const QKeyEvent& event) {
    const int key = event.key();
    for (const SpecialKey& special : specialKeys) {
        if (special.key == key) return std::string(special.chars);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return KeyChord::f(key - Qt::Key_F1 + 1);
    if (key < firstSpecialKey && isScalarValue(key)) {
        const char32_t scalar = static_cast<char32_t>(key);
        return QString::fromUcs4(&scalar, 1).toStdString();
    }
    return printableText(event);
}

ModifierFlags modifierFlags(Qt::KeyboardModifiers modifiers) {
    ModifierFlags flags = KeyChord::Modifier::none;
    for (const ModifierPair& pair : modifierPairs) {
        if (modifiers.testFlag(pair.qt)) flags |= pair.bit;
    }
    return flags;
}

Qt::KeyboardModifiers qtModifiers(ModifierFlags flags) {
    Qt::KeyboardModifiers modifiers;
    for (const ModifierPair& pair : modifierPairs) {
        if (flags & pair.bit) modifiers |= pair.qt;
    }
    return modifiers;
}

std::optional<Qt::Key> qtKey(std::string_view chars) {
    for (const SpecialKey& special : specialKeys) {
        if (special.chars == chars && special.key != Qt::Key_Backtab) return static_cast<Qt::Key>(special.key);
    }
    for (int n = 1; n <= 35; ++n) {
        if (chars == KeyChord::f(n)) return static_cast<Qt::Key>(Qt::Key_F1 + n - 1);
    }
    if (chars.size() != 1) return std::nullopt;
    const char c = chars.front();
    if (c >= 'a' && c <= 'z') return static_cast<Qt::Key>(Qt::Key_A + (c - 'a'));
    // Qt's codes for printable ASCII keys are the characters themselves.
    if (c > ' ' && c < 0x7F) return static_cast<Qt::Key>(c);
    return std::nullopt;
}

}  // namespace

std::optional<QKeySequence> toKeySequence(const KeyChord& chord) {
    const auto key = qtKey(chord.chars);
    if (!key) return std::nullopt;
    return QKeySequence(QKeyCombination(qtModifiers(chord.mods), *key));
}

KeyChord fromKeyEvent(const QKeyEvent& event) {
    return KeyChord::fromEvent(charactersIgnoringModifiers(event), modifierFlags(event.modifiers()));
}

}  // namespace vantora::QtKeyChord
