#pragma once

#include <string>
#include <string_view>

// Checking and repairing UTF-8 text without any locale.
namespace vantora::Utf8 {

// True when the bytes are well-formed UTF-8: no overlong forms, no
// surrogates, nothing past U+10FFFF.
bool isValid(std::string_view bytes);

// The bytes with every ill-formed sequence replaced by U+FFFD.
std::string repaired(std::string_view bytes);

}  // namespace vantora::Utf8
