#include "update/CanonicalJson.h"
#include "update/JsonReader.h"

#include <gtest/gtest.h>

#include <string>

namespace vantora::AppUpdate {
namespace {

using nlohmann::json;

TEST(CanonicalJson, WritesTheWorkedExampleByteForByte) {
    const json value = {
        {"f", {{"z", 0}, {"y", -3}}},
        {"e", json::array({1, "x", 2.5, -0.5, 10.0})},
        {"d", nullptr},
        {"c", true},
        {"b", 1},
        {"a", "h\xc3\xa9llo \"q\" \\ \n\t/ \xe2\x80\x94 \xf0\x9f\x98\x80"},
    };
    EXPECT_EQ(canonical(value),
              R"({"a":"h\u00e9llo \"q\" \\ \n\t/ \u2014 \ud83d\ude00","b":1,"c":true,"d":null,)"
              R"("e":[1,"x",2.5,-0.5,10.0],"f":{"y":-3,"z":0}})");
}

TEST(CanonicalJson, OrdersKeysByCodePoint) {
    const json value = {{"\xc3\xa9", 3}, {"a", 2}, {"B", 1}, {"ab", 4}, {"", 0}};
    EXPECT_EQ(canonical(value), R"({"":0,"B":1,"a":2,"ab":4,"\u00e9":3})");
}

TEST(CanonicalJson, ReadsTextAndWritesItCanonically) {
    struct Case { const char* text; const char* canonical; };
    const Case cases[] = {
        {R"([10.0, 10, 1E2, 1e2, -0.0, -0, 0.0])", "[10.0,10,100.0,100.0,-0.0,0,0.0]"},
        {"[0.0001, 0.00001, 1e15, 1e16, 1.5e16, 123456789012345678]",
         "[0.0001,1e-05,1000000000000000.0,1e+16,1.5e+16,123456789012345678]"},
        {"[1.25e-7, 3.14159, 1e100, -2.5e-300, 0.1]", "[1.25e-07,3.14159,1e+100,-2.5e-300,0.1]"},
        {"[9223372036854775807, -9223372036854775808]", "[9223372036854775807,-9223372036854775808]"},
        {"[true, false, null, 1, 0]", "[true,false,null,1,0]"},
        {R"(["\u0000\u001f\u007f\b\f\r", "\ud83d\ude00", "a\/b"])",
         R"(["\u0000\u001f\u007f\b\f\r","\ud83d\ude00","a/b"])"},
        {R"({ "z" : [ ], "y" : { } })", R"({"y":{},"z":[]})"},
    };
    for (const auto& c : cases) {
        const auto value = readJson(c.text);
        ASSERT_TRUE(value) << c.text;
        EXPECT_EQ(canonical(*value), c.canonical) << c.text;
    }
}

TEST(JsonReader, RefusesWhatIsNotAContainerDocument) {
    const std::string deep = std::string(maxJsonDepth + 1, '[') + std::string(maxJsonDepth + 1, ']');
    const std::string deepest = std::string(maxJsonDepth, '[') + std::string(maxJsonDepth, ']');
    const std::string hostile = std::string(1'000'000, '[');
    EXPECT_TRUE(readJson(deepest));
    for (const std::string& text : {deep, hostile, std::string(""), std::string("1"), std::string("\"x\""),
                                    std::string("{\"a\":1,}"), std::string("[1] [2]"), std::string("{\"a\":\"\xff\"}"),
                                    std::string(R"(["\ud800"])"), std::string("[NaN]")}) {
        EXPECT_FALSE(readJson(text)) << text.substr(0, 40);
    }
}

TEST(JsonReader, ReadsTheWholeInputAndOnlyWhiteSpaceMayFollowTheValue) {
    using namespace std::string_literals;
    EXPECT_TRUE(readJson("{\"a\":1} \t\r\n"s));
    EXPECT_TRUE(readJson(" \n[1]"s));
    const std::string refused[] = {
        "{\"a\":1}\0"s, "{\"a\":1}\0{\"b\""s, "[1]\0\0\0"s, "\0[1]"s, "{\"a\":\"x\0y\"}"s,
        "{\"a\":1}x"s, "[1] // note"s, "[1] /* note */"s, "[1]\f"s, "[1]\v"s,
    };
    for (const auto& text : refused) EXPECT_FALSE(readJson(text)) << ::testing::PrintToString(text);
}

}  // namespace
}  // namespace vantora::AppUpdate
