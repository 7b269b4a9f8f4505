#include "keys/KeyChord.h"

#include "text/Unicode.h"

#include <array>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace vantora {
namespace {

struct KeyName {
    std::string_view chars;
    std::string_view name;
};

// Keys named alike on every keyboard; Return, the keypad's Enter and the key
// that deletes backwards take the profile's words.
constexpr std::array<KeyName, 17> keyNames = {{
    {KeyChord::up, "Up Arrow"},
    {KeyChord::down, "Down Arrow"},
    {KeyChord::left, "Left Arrow"},
    {KeyChord::right, "Right Arrow"},
    {KeyChord::home, "Home"},
    {KeyChord::end, "End"},
    {KeyChord::pageUp, "Page Up"},
    {KeyChord::pageDown, "Page Down"},
    {KeyChord::escape, "Escape"},
    {KeyChord::tab, "Tab"},
    {"/", "Slash"},
    {"[", "Left Bracket"},
    {",", "Comma"},
    {".", "Period"},
    {"=", "Equals"},
    {"-", "Minus"},
    {"+", "Plus"},
}};

ModifierFlags bitOf(Words::Modifier modifier) {
    switch (modifier) {
    case Words::Modifier::shift: return KeyChord::Modifier::shift;
    case Words::Modifier::control: return KeyChord::Modifier::control;
    case Words::Modifier::option: return KeyChord::Modifier::option;
    case Words::Modifier::command: return KeyChord::Modifier::command;
    }
    return KeyChord::Modifier::none;
}

constexpr int firstFunctionKey = 0xF704;
constexpr int namedFunctionKeys = 12;

// The function-key number of a chord's characters, or 0 when it is no named F-key.
int functionKeyNumber(std::string_view chars) {
    for (int n = 1; n <= namedFunctionKeys; ++n) {
        if (chars == KeyChord::f(n)) return n;
    }
    return 0;
}

bool isSingleLetter(std::string_view text) {
    const auto characters = Unicode::graphemes(text);
    if (characters.size() != 1) return false;
    std::size_t offset = 0;
    UChar32 first = 0;
    U8_NEXT(text.data(), offset, text.size(), first);
    return first >= 0 && u_isalpha(first);
}

}  // namespace

KeyChord KeyChord::fromEvent(std::string_view charactersIgnoringModifiers, ModifierFlags flags) {
    std::string chars(charactersIgnoringModifiers);
    if (isSingleLetter(chars)) chars = Unicode::lowerFirst(chars);
    return KeyChord(chars, flags & Modifier::mask);
}

std::string KeyChord::fn(int codepoint) {
    const bool valid = codepoint >= 0 && codepoint <= 0x10FFFF && !(codepoint >= 0xD800 && codepoint <= 0xDFFF);
    const auto scalar = static_cast<UChar32>(valid ? codepoint : 0xFFFD);
    char buffer[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(buffer, length, scalar);
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::string KeyChord::f(int n) { return fn(firstFunctionKey - 1 + n); }

std::string KeyChord::name(std::string_view chars, const Words& words) {
    if (chars == returnKey) return std::string(words.returnKey);
    if (chars == enter) return std::string(words.keypadEnterKey);
    if (chars == deleteKey) return std::string(words.backspaceKey);
    for (const KeyName& known : keyNames) {
        if (known.chars == chars) return std::string(known.name);
    }
    if (const int n = functionKeyNumber(chars); n != 0) return "F" + std::to_string(n);
    return Unicode::upper(chars);
}

// Modifiers are spoken in the profile's order, whatever order they were pressed in.
std::string KeyChord::spoken(const Words& words) const {
    std::string text;
    for (const Words::ModifierWord& modifier : words.modifierOrder) {
        if ((mods & bitOf(modifier.modifier)) != 0) text.append(modifier.word).append(" ");
    }
    return text + name(chars, words);
}

bool KeyChord::operator==(const KeyChord& other) const {
    if (mods != other.mods) return false;
    return chars == other.chars || Unicode::canonicallyEqual(chars, other.chars);
}

}  // namespace vantora

// Folding maps canonically equivalent texts to the same text, so equal chords
// hash alike.
std::size_t std::hash<vantora::KeyChord>::operator()(const vantora::KeyChord& chord) const {
    return std::hash<std::string>{}(vantora::Unicode::fold(chord.chars)) ^ (std::size_t{chord.mods} << 1);
}
