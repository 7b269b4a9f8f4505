#pragma once

#include <string>
#include <string_view>
#include <vector>

// Unicode text operations on UTF-8 strings, done with ICU and never through
// the C or C++ locale. Invalid UTF-8 is read as U+FFFD, never a crash.
namespace vantora::Unicode {

// The user-perceived characters (extended grapheme clusters) of a text.
std::vector<std::string> graphemes(std::string_view text);

// The text without its last user-perceived character ("" stays "").
std::string dropLastGrapheme(std::string_view text);

// The first user-perceived character upper-cased (or lower-cased) with the
// full case mapping, the rest unchanged.
std::string upperFirst(std::string_view text);
std::string lowerFirst(std::string_view text);

// The whole text upper-cased with the full, locale-independent case mapping.
std::string upper(std::string_view text);

// Removes white space (all Unicode white space) from the end, or both ends.
std::string trimEnd(std::string_view text);
std::string trim(std::string_view text);

// The text folded for comparison: case-, accent- and width-insensitive.
std::string fold(std::string_view text);

// True when every scalar of the text is a letter, mark or digit, and there is
// at least one.
bool isAlphanumeric(std::string_view text);

// Canonical-equivalence comparison: precomposed and decomposed forms are equal.
bool canonicallyEqual(std::string_view a, std::string_view b);

}  // namespace vantora::Unicode
