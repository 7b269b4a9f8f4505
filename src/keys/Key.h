#pragma once

#include <string>

namespace vantora {

// The input a list receives: a typed character or one of the movement keys.
struct Key {
    enum class Kind { character, up, down, pageUp, pageDown, home, end, left, right, enter, escape, backspace };

    Kind kind = Kind::enter;
    std::string character;  // UTF-8, one user-perceived character; only for Kind::character

    static Key typed(std::string character) { return Key{Kind::character, std::move(character)}; }
    static Key of(Kind kind) { return Key{kind, {}}; }

    bool operator==(const Key&) const = default;
};

}  // namespace vantora
