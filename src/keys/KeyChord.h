#pragma once

#include "base/Words.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace vantora {

using ModifierFlags = std::uint32_t;

// One key press as the tables see it: the key's characters without modifiers
// and the modifier bits held with it. Keys that produce no text use the
// private-use characters the Mac gives them, so every platform feeds the same
// tables once its events are translated at the edge.
struct KeyChord {
    // The only modifier bits a chord ever carries.
    struct Modifier {
        static constexpr ModifierFlags none = 0;
        static constexpr ModifierFlags shift = 0x20000;
        static constexpr ModifierFlags control = 0x40000;
        static constexpr ModifierFlags option = 0x80000;
        static constexpr ModifierFlags command = 0x100000;
        static constexpr ModifierFlags mask = 0x1E0000;
    };

    // The characters of the keys that type no text.
    static constexpr std::string_view up = "\uF700";
    static constexpr std::string_view down = "\uF701";
    static constexpr std::string_view left = "\uF702";
    static constexpr std::string_view right = "\uF703";
    static constexpr std::string_view home = "\uF729";
    static constexpr std::string_view end = "\uF72B";
    static constexpr std::string_view pageUp = "\uF72C";
    static constexpr std::string_view pageDown = "\uF72D";
    static constexpr std::string_view returnKey = "\r";
    static constexpr std::string_view enter = "\x03";  // the keypad Enter key
    static constexpr std::string_view escape = "\x1B";
    static constexpr std::string_view deleteKey = "\x7F";  // backspace
    static constexpr std::string_view tab = "\t";

    std::string chars;
    ModifierFlags mods = Modifier::none;

    KeyChord() = default;
    explicit KeyChord(std::string_view chars, ModifierFlags mods = Modifier::none) : chars(chars), mods(mods) {}

    // The chord of a key-down event: letters in lower case, and only the four
    // modifier bits kept (Caps Lock, Fn and the keypad flag never matter).
    static KeyChord fromEvent(std::string_view charactersIgnoringModifiers, ModifierFlags flags);

    // The UTF-8 text of one code point (U+FFFD for a value that is none).
    static std::string fn(int codepoint);
    // The character of function key n: F1 is U+F704.
    static std::string f(int n);

    // The name used for everything spoken or printed about a key: "Up Arrow",
    // "Slash", "F1", "R"; the keys labelled differently take the profile's words.
    static std::string name(std::string_view chars, const Words& words);

    // The profile's modifier words in its fixed order, then the key's name:
    // "Option Command Shift Down Arrow" on a Mac keyboard.
    std::string spoken(const Words& words) const;

    // The key equivalent of a menu item: the characters and the modifier mask.
    std::pair<std::string, ModifierFlags> menuEquivalent() const { return {chars, mods}; }

    // Same modifier bits and canonically equivalent characters.
    bool operator==(const KeyChord& other) const;
};

}  // namespace vantora

template <>
struct std::hash<vantora::KeyChord> {
    std::size_t operator()(const vantora::KeyChord& chord) const;
};
