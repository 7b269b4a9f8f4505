#include "base/EnvironmentNumber.h"

#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

namespace vantora {
namespace {

TEST(EnvironmentNumber, NumbersAreParsedStrictly) {
    const struct {
        const char* text;
        double expected;  // NaN: rejected
    } cases[] = {
        {"0.3", 0.3},    {"5", 5},       {"1e-3", 0.001}, {"0x1p-2", 0.25}, {"-2.5", -2.5},
        {" 0.3", NAN},   {"\t1", NAN},   {"0.3s", NAN},   {"", NAN},        {"1e999", NAN},
        {"0,3", NAN},    {"0.3 ", NAN},  {"abc", NAN},
    };
    for (const auto& c : cases) {
        const auto parsed = C::parseNumber(c.text);
        if (std::isnan(c.expected)) {
            EXPECT_FALSE(parsed.has_value()) << '"' << c.text << '"';
        } else {
            ASSERT_TRUE(parsed.has_value()) << c.text;
            EXPECT_DOUBLE_EQ(*parsed, c.expected) << c.text;
        }
    }
    EXPECT_TRUE(std::isinf(C::parseNumber("inf").value()));
    EXPECT_TRUE(std::isnan(C::parseNumber("nan").value()));
}

TEST(EnvironmentNumber, EnvironmentFallsBackToTheDefault) {
    ::unsetenv("VT_TEST_VALUE");
    EXPECT_EQ(C::env("VT_TEST_VALUE", 0.12), 0.12);
    for (const char* bad : {" 0.3", "0.3s", ""}) {
        ::setenv("VT_TEST_VALUE", bad, 1);
        EXPECT_EQ(C::env("VT_TEST_VALUE", 0.12), 0.12) << '"' << bad << '"';
    }
    ::setenv("VT_TEST_VALUE", "0.3", 1);
    EXPECT_EQ(C::env("VT_TEST_VALUE", 0.12), 0.3);
}

}  // namespace
}  // namespace vantora
