#include "settings/Lenient.h"

#include "base/EnvironmentNumber.h"

#include <algorithm>
#include <initializer_list>
#include <cmath>
#include <string>
#include <string_view>

namespace vantora::Lenient {
namespace {

// Spaces and tabs only: a line break around a value is not forgiven.
std::string_view trimSpacesAndTabs(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string asciiLower(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return lower;
}

bool isAnyOf(const std::string& word, std::initializer_list<std::string_view> words) {
    return std::ranges::find(words, word) != words.end();
}

constexpr double wholeNumberLimit = 1'000'000'000;

}  // namespace

std::optional<double> number(const nlohmann::json& value) {
    std::optional<double> parsed;
    if (value.is_number()) parsed = value.get<double>();
    if (value.is_string()) parsed = C::parseNumber(trimSpacesAndTabs(value.get_ref<const std::string&>()));
    if (parsed && !std::isfinite(*parsed)) return std::nullopt;
    return parsed;
}

std::optional<int> wholeNumber(const nlohmann::json& value) {
    const std::optional<double> parsed = number(value);
    if (!parsed || std::fabs(*parsed) >= wholeNumberLimit) return std::nullopt;
    return static_cast<int>(std::trunc(*parsed));
}

std::optional<bool> boolean(const nlohmann::json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0;
    if (!value.is_string()) return std::nullopt;
    const std::string word = asciiLower(trimSpacesAndTabs(value.get_ref<const std::string&>()));
    if (isAnyOf(word, {"false", "no", "off", "0", ""})) return false;
    if (isAnyOf(word, {"true", "yes", "on", "1"})) return true;
    return std::nullopt;
}

}  // namespace vantora::Lenient
