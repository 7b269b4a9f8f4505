#include "wording/SayNumbers.h"

#include "text/Unicode.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vantora::Say {
namespace {

std::string digits(std::int64_t n) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    return std::string(buffer, result.ptr);
}

// A double known to be a whole number, as a 64-bit integer, saturating.
std::int64_t wholeNumber(double x) {
    constexpr double limit = 9.2e18;
    if (std::isnan(x)) return 0;
    if (x >= limit) return std::numeric_limits<std::int64_t>::max();
    if (x <= -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(x);
}

std::string withoutTrailingZeros(std::string text) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

std::string roundedTo(double x, double step) {
    return "about " + grouped(wholeNumber(roundHalfEven(x / step) * step)) + " times";
}

}  // namespace

double roundHalfEven(double x) {
    if (!std::isfinite(x)) return x;
    const double below = std::floor(x);
    const double difference = x - below;
    if (difference > 0.5) return below + 1;
    if (difference < 0.5) return below;
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

std::string oneDecimal(double x) {
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 1);
    if (result.ec != std::errc()) return "0.0";
    return std::string(buffer, result.ptr);
}

std::string ordinal(std::int64_t n) {
    if (n < 1) return "";
    static constexpr const char* byLastDigit[] = {"th", "st", "nd", "rd", "th", "th", "th", "th", "th", "th"};
    const std::int64_t lastTwo = n % 100;
    const char* suffix = (lastTwo >= 11 && lastTwo <= 13) ? "th" : byLastDigit[n % 10];
    return digits(n) + suffix;
}

std::string grouped(std::int64_t n) {
    std::string plain = digits(n);
    const bool negative = n < 0;
    if (negative) plain.erase(0, 1);
    std::string result;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (i > 0 && (plain.size() - i) % 3 == 0) result += ',';
        result += plain[i];
    }
    return negative ? "-" + result : result;
}

std::string population(std::int64_t n) {
    if (n >= 1'000 && n <= 999'999) {
        const double thousands = roundHalfEven(static_cast<double>(n) / 1000.0);
        if (thousands < 1000) return grouped(wholeNumber(thousands)) + " thousand";
    }
    if (n < 999'500) return digits(n);
    return withoutTrailingZeros(oneDecimal(static_cast<double>(n) / 1'000'000.0)) + " million";
}

std::string times(double ratio) {
    if (ratio >= 1000) return roundedTo(ratio, 100);
    if (ratio >= 100) return roundedTo(ratio, 10);
    if (ratio >= 10) return roundedTo(ratio, 1);
    const std::string text = oneDecimal(ratio);
    if (text.size() >= 2 && text.ends_with(".0")) return "about " + text.substr(0, text.size() - 2) + " times";
    return text + " times";
}

std::string list(const std::vector<std::string>& items) {
    std::vector<const std::string*> kept;
    for (const auto& item : items) {
        if (!item.empty()) kept.push_back(&item);
    }
    if (kept.empty()) return "nothing recorded";
    std::string result = *kept.front();
    for (std::size_t i = 1; i < kept.size(); ++i) {
        result += (i + 1 == kept.size() ? " and " : ", ") + *kept[i];
    }
    return result;
}

std::string end(std::string_view text) {
    std::string trimmed = Unicode::trimEnd(text);
    if (!trimmed.empty() && (trimmed.back() == '.' || trimmed.back() == '?' || trimmed.back() == '!')) {
        return trimmed;
    }
    return trimmed + ".";
}

std::string fact(std::string_view text) { return end(text); }

std::string capitalisedFirst(std::string_view text) { return Unicode::upperFirst(text); }
std::string lowercasedFirst(std::string_view text) { return Unicode::lowerFirst(text); }

}  // namespace vantora::Say
