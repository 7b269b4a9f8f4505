#include "nav/Menu.h"

#include "support/EntryNames.h"
#include "text/Unicode.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vantora {
namespace {

using Labels = std::vector<std::string>;

std::vector<MenuItemPtr> rowsFor(const Labels& labels) {
    std::vector<MenuItemPtr> rows;
    for (const auto& label : labels) rows.push_back(MenuItem::make({.label = label, .data = label}));
    return rows;
}

Labels labelsOf(const Menu& menu) {
    Labels labels;
    for (const auto& row : menu.items()) labels.push_back(row->label);
    return labels;
}

void type(Menu& menu, const std::string& text) {
    for (const auto& character : Unicode::graphemes(text)) menu.typeChar(character);
}

Menu allEntries() { return Menu("All states and territories", rowsFor(testing::entryNamesSorted())); }

TEST(Menu, FilterRanksPrefixThenWordStartThenContainment) {
    const struct {
        const char* typed;
        Labels firstRows;
        bool onlyThese;
    } cases[] = {
        {"o", {"Ohio", "Oklahoma", "Oregon", "District of Columbia", "American Samoa"}, false},
        {"is", {"Northern Mariana Islands", "Rhode Island", "U.S. Virgin Islands", "District of Columbia"}, false},
        {"v", {"Vermont", "Virginia", "U.S. Virgin Islands", "West Virginia", "Nevada", "Pennsylvania"}, true},
        {"rho", {"Rhode Island"}, true},
    };
    for (const auto& c : cases) {
        Menu menu = allEntries();
        type(menu, c.typed);
        const Labels shown = labelsOf(menu);
        ASSERT_GE(shown.size(), c.firstRows.size()) << c.typed;
        EXPECT_EQ(Labels(shown.begin(), shown.begin() + c.firstRows.size()), c.firstRows) << c.typed;
        if (c.onlyThese) {
            EXPECT_EQ(shown, c.firstRows) << c.typed;
        }
    }
}

TEST(Menu, TypingSpellsTheFilterAndNoMatchesIsSaid) {
    Menu menu = allEntries();
    type(menu, "new ");
    EXPECT_EQ(menu.announceFilter(), "N E W space. New Hampshire. 1 of 4.");
    menu.typeChar("z");
    EXPECT_EQ(menu.announceFilter(), "N E W space Z. No matches.");
    EXPECT_EQ(menu.announceItem(), "No matches for new z.");
    EXPECT_EQ(menu.current(), nullptr);
    EXPECT_FALSE(menu.move(1));
    EXPECT_TRUE(menu.clearFilter());
    EXPECT_TRUE(menu.announceFilter().starts_with("Filter cleared. "));
}

TEST(Menu, CursorStaysOnItsRowAcrossRefilters) {
    Menu menu = allEntries();
    type(menu, "cali");
    ASSERT_NE(menu.current(), nullptr);
    EXPECT_EQ(menu.current()->label, "California");
    EXPECT_TRUE(menu.backspace());
    EXPECT_EQ(menu.current()->label, "California");

    Menu other = allEntries();
    type(other, "rho");
    EXPECT_TRUE(other.clearFilter());
    EXPECT_EQ(other.announceFilter(), "Filter cleared. Rhode Island. 44 of 56.");
}

TEST(Menu, MatchingFoldsAccentsCaseAndWidth) {
    const struct {
        const char* typed;
        const char* found;
    } cases[] = {{"hagatna", "Hagåtña"}, {"BAYAMON", "Bayamón"}, {"ｄｅｄ", "Dededo"}, {"bayamo\u0301", "Bayamón"}};
    for (const auto& c : cases) {
        Menu menu("Cities", rowsFor({"Hagåtña", "Bayamón", "Dededo"}));
        menu.typeChar(c.typed);
        EXPECT_EQ(labelsOf(menu), Labels{c.found}) << c.typed;
    }
}

TEST(Menu, PunctuationIsSpelledAsWords) {
    Menu menu("Places", rowsFor({"U.S. Virgin Islands", "Coeur d'Alene", "Winston-Salem"}));
    type(menu, "u.s");
    EXPECT_EQ(menu.announceFilter(), "U full stop S. U.S. Virgin Islands. 1 of 1.");
    Menu again("Places", rowsFor({"U.S. Virgin Islands", "Coeur d'Alene", "Winston-Salem"}));
    type(again, "d'-");
    EXPECT_EQ(again.spelledFilter(), "D apostrophe hyphen");

    Menu spaces("Letters", rowsFor({"A", "B"}));
    spaces.typeChar(" ");
    EXPECT_EQ(spaces.announceFilter(), "space. A. 1 of 2.");
}

TEST(Menu, FilterCharactersAreLettersDigitsAndFourPunctuationMarks) {
    for (const char* yes : {"a", "Z", "9", "é", "e\u0301", " ", ".", "-", "'", "ж", "ع", "Ａ"}) {
        EXPECT_TRUE(Menu::isFilterCharacter(yes)) << yes;
    }
    for (const char* no : {"!", "?", "/", "\t", "\r", "\x1b", "", "😀"}) {
        EXPECT_FALSE(Menu::isFilterCharacter(no)) << no;
    }
}

TEST(Menu, CombinedCharactersEmojiAndRightToLeftTextNeverBreakTheList) {
    Menu menu("Mixed", rowsFor({"Café", "עיר", "👩‍👩‍👧 family", "Ｔｏｋｙｏ"}));
    menu.typeChar("e\u0301");
    EXPECT_EQ(labelsOf(menu), Labels{"Café"});
    EXPECT_TRUE(menu.backspace());
    EXPECT_EQ(menu.filterText(), "");
    for (const char* typed : {"👩‍👩‍👧", "ע", "\xff", "ｔｏ"}) {
        menu.typeChar(typed);
        (void)menu.announceFilter();
        (void)menu.announceItem();
    }
    while (menu.backspace()) (void)menu.announceFilter();
    EXPECT_EQ(menu.items().size(), 4u);
}

TEST(Menu, EmptyFilterOperationsChangeNothing) {
    Menu menu = allEntries();
    ASSERT_TRUE(menu.move(3));
    EXPECT_FALSE(menu.backspace());
    EXPECT_FALSE(menu.clearFilter());
    EXPECT_EQ(menu.index(), 3);
    EXPECT_EQ(menu.items().size(), 56u);
    menu.reapply("");
    EXPECT_EQ(menu.index(), 3);
}

TEST(Menu, EdgeMenusClampAndSayNothingHere) {
    Menu beyond("Short", rowsFor({"A", "B"}), 7);
    EXPECT_EQ(beyond.index(), 1);
    Menu negative("Short", rowsFor({"A", "B"}), -3);
    EXPECT_EQ(negative.index(), 0);
    Menu empty("Nothing", {}, 4);
    EXPECT_EQ(empty.index(), 0);
    EXPECT_EQ(empty.current(), nullptr);
    EXPECT_EQ(empty.announceItem(), "Nothing here.");
    EXPECT_FALSE(empty.move(1));
    EXPECT_FALSE(empty.toFirst());
    EXPECT_FALSE(empty.toLast());
}

TEST(Menu, MovesStopAtTheEndsWithoutClamping) {
    Menu menu("Three", rowsFor({"A", "B", "C"}));
    EXPECT_FALSE(menu.move(-1));
    EXPECT_FALSE(menu.toFirst());
    EXPECT_FALSE(menu.move(3));
    EXPECT_EQ(menu.index(), 0);
    EXPECT_TRUE(menu.toLast());
    EXPECT_FALSE(menu.toLast());
    EXPECT_TRUE(menu.move(-2));
    EXPECT_EQ(menu.current()->label, "A");
}

TEST(Menu, WordingUsesSpokenTextHintsAndTitles) {
    auto voice = MenuItem::make({.label = "Voice: Mac voice",
                                 .adjust = [](int) {},
                                 .spoken = "Voice, Mac voice",
                                 .hint = "Left and right to change."});
    std::vector<MenuItemPtr> rows{voice};
    for (int i = 0; i < 8; ++i) rows.push_back(MenuItem::make({.label = "Row " + std::to_string(i)}));
    Menu settings("Settings", rows);
    EXPECT_EQ(settings.announceItem(), "Voice, Mac voice. Left and right to change. 1 of 9.");
    int asked = 0;
    settings.wantsHint = [&asked](const std::string&) { return ++asked == 1; };
    EXPECT_EQ(settings.announceItem(), "Voice, Mac voice. Left and right to change. 1 of 9.");
    EXPECT_EQ(settings.announceItem(), "Voice, Mac voice. 1 of 9.");
    EXPECT_TRUE(voice->isActionable());
    EXPECT_FALSE(rows[1]->isActionable());

    Menu main("Vantora. Main menu", rowsFor({"Browse by region", "b", "c", "d", "e", "f", "g", "h"}));
    EXPECT_EQ(main.announceMenu(), "Vantora. Main menu. Browse by region. 1 of 8.");
    Menu question("Question 1 of 10. What is the capital of Ohio?", rowsFor({"Columbus", "Dayton"}));
    EXPECT_EQ(question.announceMenu(), "Question 1 of 10. What is the capital of Ohio? Columbus. 1 of 2.");
}

TEST(Menu, OnlyTheLabelIsMatched) {
    std::vector<MenuItemPtr> rows{MenuItem::make({.label = "Music volume: 35%",
                                                  .data = "zzz",
                                                  .spoken = "Music volume, 35 percent",
                                                  .hint = "Left and right to change."})};
    Menu menu("Settings", rows);
    type(menu, "percent");
    EXPECT_TRUE(menu.items().empty());
    menu.clearFilter();
    type(menu, "mu");
    EXPECT_EQ(menu.items().size(), 1u);
}

}  // namespace
}  // namespace vantora
