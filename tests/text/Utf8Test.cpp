#include "text/Utf8.h"

#include <gtest/gtest.h>

namespace vantora {
namespace {

TEST(Utf8, IllFormedSequencesAreFoundAndReplaced) {
    const struct {
        std::string bytes;
        bool valid;
        std::string repaired;
    } cases[] = {
        {"plain", true, "plain"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5", true, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5"},
        {std::string("nul\0inside", 10), true, std::string("nul\0inside", 10)},
        {"\xFF", false, "\xEF\xBF\xBD"},
        {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},          // overlong '/'
        {"\xE0\x80\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong, three bytes
        {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
        {"\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
        {"cut \xE2\x82", false, "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8::isValid(c.bytes), c.valid) << c.bytes;
        EXPECT_EQ(Utf8::repaired(c.bytes), c.repaired) << c.bytes;
    }
}

}  // namespace
}  // namespace vantora
