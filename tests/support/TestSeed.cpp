#include "support/TestSeed.h"

#include <charconv>
#include <cstdlib>
#include <random>
#include <string_view>

namespace vantora::testing {

std::optional<std::uint32_t> testSeed() {
    const char* text = std::getenv("VANTORA_TEST_SEED");
    if (text == nullptr || *text == '\0') return std::random_device{}();
    std::uint32_t seed = 0;
    const std::string_view digits(text);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seed);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return seed;
}

}  // namespace vantora::testing
