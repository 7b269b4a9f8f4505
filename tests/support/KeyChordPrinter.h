#pragma once

#include "keys/KeyChord.h"

#include <ostream>

namespace vantora {

// Lets test failures show a chord by its spoken form, in the Mac words.
inline void PrintTo(const KeyChord& chord, std::ostream* out) {
    *out << '"' << chord.spoken(Words::of(Words::Profile::mac)) << "\" (mods 0x" << std::hex << chord.mods
         << std::dec << ')';
}

}  // namespace vantora
