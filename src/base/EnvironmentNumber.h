#pragma once

#include <optional>
#include <string_view>

namespace vantora::C {

// Parses an environment value as a number: the whole text must be a
// floating-point number in the POSIX form, without leading white space and
// within the double range. Returns nothing when it is not.
std::optional<double> parseNumber(std::string_view text);

// Reads one environment variable as a number, or the default when it is unset
// or not a number.
double env(const char* name, double fallback);

}  // namespace vantora::C
