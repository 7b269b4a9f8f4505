#include "base/EnvironmentNumber.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace vantora::C {

namespace {

bool startsWithWhiteSpace(std::string_view text) {
    return std::strchr(" \t\n\v\f\r", text.front()) != nullptr;
}

// strtod in the POSIX locale, whatever locale the process has chosen.
double posixStrtod(const char* text, char** end) {
    static locale_t posix = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return strtod_l(text, end, posix);
}

}  // namespace

std::optional<double> parseNumber(std::string_view text) {
    if (text.empty() || startsWithWhiteSpace(text) || text.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string owned(text);
    char* end = nullptr;
    errno = 0;
    const double value = posixStrtod(owned.c_str(), &end);
    if (end != owned.c_str() + owned.size()) return std::nullopt;
    if (errno == ERANGE && std::isinf(value)) return std::nullopt;
    return value;
}

double env(const char* name, double fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr) return fallback;
    return parseNumber(text).value_or(fallback);
}

}  // namespace vantora::C
