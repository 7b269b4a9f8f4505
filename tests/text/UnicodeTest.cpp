#include "text/Unicode.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vantora {
namespace {

using Strings = std::vector<std::string>;

TEST(Unicode, GraphemesKeepCombiningMarksAndEmojiSequencesWhole) {
    EXPECT_EQ(Unicode::graphemes("e\u0301a"), (Strings{"e\u0301", "a"}));
    EXPECT_EQ(Unicode::graphemes("👩‍👩‍👧!"), (Strings{"👩‍👩‍👧", "!"}));
    EXPECT_EQ(Unicode::graphemes("🇺🇸"), (Strings{"🇺🇸"}));
    EXPECT_EQ(Unicode::graphemes(""), Strings{});
    EXPECT_EQ(Unicode::dropLastGrapheme("cafe\u0301"), "caf");
    EXPECT_EQ(Unicode::dropLastGrapheme("x"), "");
    EXPECT_EQ(Unicode::dropLastGrapheme(""), "");
}

TEST(Unicode, FoldIgnoresCaseAccentsAndWidth) {
    const struct {
        const char* a;
        const char* b;
    } same[] = {
        {"Hagåtña", "hagatna"},
        {"BAYAMON", "Bayamón"},
        {"é", "e\u0301"},
        {"ＴＥＸＡＳ", "texas"},
        {"Ｗｙｏｍｉｎｇ", "WYOMING"},
        {"Straße", "strasse"},
    };
    for (const auto& c : same) EXPECT_EQ(Unicode::fold(c.a), Unicode::fold(c.b)) << c.a << " / " << c.b;
    EXPECT_NE(Unicode::fold("Ohio"), Unicode::fold("Iowa"));
}

TEST(Unicode, TrimRemovesAllUnicodeWhiteSpace) {
    EXPECT_EQ(Unicode::trim(" \t\u00A0new \u2003"), "new");
    EXPECT_EQ(Unicode::trimEnd("  a  "), "  a");
    EXPECT_EQ(Unicode::trim("   "), "");
}

TEST(Unicode, AlphanumericCoversLettersMarksAndDigitsOfAnyScript) {
    for (const char* yes : {"a", "Z", "9", "é", "e\u0301", "ж", "א", "ع", "中", "Ａ", "٣"}) {
        EXPECT_TRUE(Unicode::isAlphanumeric(yes)) << yes;
    }
    for (const char* no : {"", "!", "?", "/", " ", "\t", "\r", "\x1b", "😀", "-"}) {
        EXPECT_FALSE(Unicode::isAlphanumeric(no)) << no;
    }
}

TEST(Unicode, CanonicalEquivalenceTreatsComposedAndDecomposedAlike) {
    EXPECT_TRUE(Unicode::canonicallyEqual("Bayam\u00F3n", "Bayamo\u0301n"));
    EXPECT_FALSE(Unicode::canonicallyEqual("DC", "dc"));
    EXPECT_FALSE(Unicode::canonicallyEqual("ﬁ", "fi"));
}

TEST(Unicode, InvalidUtf8IsReadAsReplacementCharacters) {
    const std::string broken = "ab\xff\xfe\xc3";
    EXPECT_EQ(Unicode::graphemes(broken).size(), 5u);
    EXPECT_FALSE(Unicode::fold(broken).empty());
    EXPECT_EQ(Unicode::upperFirst("\xff" "a"), "\uFFFD" "a");
}

}  // namespace
}  // namespace vantora
