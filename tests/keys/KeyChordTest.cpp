#include "keys/KeyChord.h"

#include "support/KeyChordPrinter.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace vantora {
namespace {

using Mod = KeyChord::Modifier;

const Words& mac = Words::of(Words::Profile::mac);
const Words& pc = Words::of(Words::Profile::linuxDesktop);

TEST(KeyChord, FunctionKeysFollowRightArrow) {
    EXPECT_EQ(KeyChord::f(1), "\uF704");
    EXPECT_EQ(KeyChord::f(7), "\uF70A");
    EXPECT_EQ(KeyChord::f(12), "\uF70F");
    EXPECT_EQ(KeyChord::fn(0xF700), KeyChord::up);
    EXPECT_EQ(KeyChord::fn('r'), "r");
}

TEST(KeyChord, CodePointsThatAreNoCharactersBecomeTheReplacementCharacter) {
    for (const int codepoint : {-1, 0xD800, 0xDFFF, 0x110000}) {
        EXPECT_EQ(KeyChord::fn(codepoint), "\uFFFD") << codepoint;
    }
}

TEST(KeyChord, NamesKeysForSpeech) {
    const std::pair<std::string, std::string> cases[] = {
        {std::string(KeyChord::up), "Up Arrow"},
        {std::string(KeyChord::right), "Right Arrow"},
        {std::string(KeyChord::pageDown), "Page Down"},
        {std::string(KeyChord::end), "End"},
        {"\r", "Return"},
        {"\x03", "Enter"},
        {"\x1B", "Escape"},
        {"\x7F", "Delete"},
        {"\t", "Tab"},
        {"/", "Slash"},
        {"[", "Left Bracket"},
        {",", "Comma"},
        {".", "Period"},
        {"=", "Equals"},
        {"-", "Minus"},
        {"+", "Plus"},
        {KeyChord::f(1), "F1"},
        {KeyChord::f(12), "F12"},
        {"r", "R"},
        {"1", "1"},
        {"\u00e9", "\u00c9"},
        {"]", "]"},
    };
    for (const auto& [chars, name] : cases) EXPECT_EQ(KeyChord::name(chars, mac), name) << chars;
}

TEST(KeyChord, SpeaksModifiersInAFixedOrderBeforeTheKey) {
    const std::pair<KeyChord, std::string> cases[] = {
        {KeyChord(KeyChord::down, Mod::shift | Mod::option | Mod::command), "Option Command Shift Down Arrow"},
        {KeyChord("/", Mod::command), "Command Slash"},
        {KeyChord(KeyChord::f(1)), "F1"},
        {KeyChord("r", Mod::control), "Control R"},
        {KeyChord("m", Mod::command | Mod::shift), "Command Shift M"},
        {KeyChord("x", Mod::mask), "Control Option Command Shift X"},
    };
    for (const auto& [chord, spoken] : cases) EXPECT_EQ(chord.spoken(mac), spoken);
}

// A PC keyboard has Ctrl where the Mac has Command, Alt for Option and Super
// for Control, and labels Return, the keypad's Enter and Delete otherwise.
TEST(KeyChord, SpeaksThePcKeyboardInTheLinuxWords) {
    const std::pair<KeyChord, std::string> cases[] = {
        {KeyChord(KeyChord::down, Mod::shift | Mod::option | Mod::command), "Control Alt Shift Down Arrow"},
        {KeyChord("/", Mod::command), "Control Slash"},
        {KeyChord("r", Mod::control), "Super R"},
        {KeyChord("x", Mod::mask), "Control Alt Shift Super X"},
        {KeyChord(KeyChord::returnKey), "Enter"},
        {KeyChord(KeyChord::enter), "Keypad Enter"},
        {KeyChord(KeyChord::deleteKey), "Backspace"},
        {KeyChord(KeyChord::escape), "Escape"},
        {KeyChord(KeyChord::f(7)), "F7"},
    };
    for (const auto& [chord, spoken] : cases) EXPECT_EQ(chord.spoken(pc), spoken);
}

TEST(KeyChord, EventsGiveLowerCaseLettersAndOnlyTheFourModifiers) {
    constexpr ModifierFlags capsLock = 0x10000;
    constexpr ModifierFlags functionKey = 0x800000;
    constexpr ModifierFlags numericPad = 0x200000;
    struct Case {
        std::string chars;
        ModifierFlags flags;
        KeyChord expected;
    };
    const Case cases[] = {
        {"M", Mod::shift | Mod::command, KeyChord("m", Mod::shift | Mod::command)},
        {"a", capsLock, KeyChord("a")},
        {std::string(KeyChord::up), functionKey | Mod::command, KeyChord(KeyChord::up, Mod::command)},
        {"1", numericPad, KeyChord("1")},
        {"\u00c9", Mod::option, KeyChord("\u00e9", Mod::option)},
        {"+", Mod::shift | Mod::command, KeyChord("+", Mod::shift | Mod::command)},
        {"AB", 0, KeyChord("AB")},
        {"", Mod::control, KeyChord("", Mod::control)},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyChord::fromEvent(c.chars, c.flags), c.expected) << c.chars;
}

TEST(KeyChord, EqualityIsCanonicalOnCharactersAndExactOnModifiers) {
    const KeyChord precomposed("\u00e9", Mod::option);
    const KeyChord decomposed("e\u0301", Mod::option);
    EXPECT_EQ(precomposed, decomposed);
    EXPECT_EQ(std::hash<KeyChord>{}(precomposed), std::hash<KeyChord>{}(decomposed));
    EXPECT_NE(precomposed, KeyChord("\u00e9", Mod::option | Mod::shift));
    EXPECT_NE(KeyChord("r"), KeyChord("R"));
    const std::unordered_set<KeyChord> chords = {KeyChord("r", Mod::command), KeyChord("r", Mod::control)};
    EXPECT_TRUE(chords.contains(KeyChord("r", Mod::control)));
    EXPECT_FALSE(chords.contains(KeyChord("r")));
}

TEST(KeyChord, MenuEquivalentIsTheCharactersAndModifiers) {
    const auto [chars, mods] = KeyChord(KeyChord::up, Mod::option | Mod::command).menuEquivalent();
    EXPECT_EQ(chars, KeyChord::up);
    EXPECT_EQ(mods, Mod::option | Mod::command);
}

}  // namespace
}  // namespace vantora
