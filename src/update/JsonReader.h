#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace vantora::AppUpdate {

// Documents nested deeper than this are refused: nothing the program reads
// needs more, and it keeps hostile input from exhausting the stack.
inline constexpr int maxJsonDepth = 64;

// Parses UTF-8 JSON strictly. Integers (no fraction, no exponent) and floating
// numbers stay apart, as do booleans and numbers. A parse error, invalid UTF-8,
// a NUL byte anywhere, anything but white space after the value, nesting
// deeper than maxJsonDepth, or a top level that is neither an object nor an
// array gives nothing. Never throws.
std::optional<nlohmann::json> readJson(std::string_view bytes);

}  // namespace vantora::AppUpdate
