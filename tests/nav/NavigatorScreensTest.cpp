#include "NavigatorFixture.h"

#include "keys/KeyHelp.h"

namespace vantora::testing {
namespace {

using K = Key::Kind;
using Transcript = std::vector<std::string>;

TEST_F(NavigatorTest, StartGreetsAndTheMainMenuHasEdges) {
    navigator.start();
    EXPECT_EQ(taken(), (Transcript{"call screenDidChange", "nav int vo | Vantora. Main menu. Browse by region. 1 of 8."}));
    EXPECT_EQ(navigator.menu->title, "Vantora. Main menu");

    const struct {
        K key;
        Transcript expected;
    } steps[] = {
        {K::up, {"play edge", "nav int | Top. Browse by region. 1 of 8."}},
        {K::end, {"play move", "call cursorDidMove", "nav int vo | Quit. 8 of 8."}},
        {K::end, {"play edge", "nav int | Bottom. Quit. 8 of 8."}},
        {K::left, {"play edge", "event int | Nothing to change here."}},
        {K::home, {"play move", "call cursorDidMove", "nav int vo | Browse by region. 1 of 8."}},
        {K::pageDown, {"play move", "call cursorDidMove", "nav int vo | Quit. 8 of 8."}},
        {K::pageDown, {"play edge", "nav int | Bottom. Quit. 8 of 8."}},
        {K::pageUp, {"play move", "call cursorDidMove", "nav int vo | Browse by region. 1 of 8."}},
        {K::pageUp, {"play edge", "nav int | Top. Browse by region. 1 of 8."}},
    };
    for (const auto& step : steps) EXPECT_EQ(press({step.key}), step.expected);
}

TEST_F(NavigatorTest, AllEntriesListOpensTexasAndComesBackToIt) {
    navigator.start();
    taken();
    EXPECT_EQ(press({K::down, K::enter}),
              (Transcript{"play move", "call cursorDidMove", "nav int vo | All states and territories. 2 of 8.",
                          "play select", "play open", "call screenDidChange",
                          "nav int reload | All states and territories. Type to narrow the list. Alabama. 1 of 56."}));
    cursorTo("Texas");
    EXPECT_EQ(press({K::enter}), (Transcript{"play select", "play open", "call screenDidChange",
                                             "nav int reload | Texas. Overview. 1 of 10."}));
    EXPECT_EQ(navigator.breadcrumb(), "Main > All states and territories > Texas");

    EXPECT_EQ(press({K::escape}),
              (Transcript{"play back", "call screenDidChange",
                          "nav int reload | All states and territories. Type to narrow the list. Texas. 48 of 56."}));
    EXPECT_FALSE(navigator.state.has_value());
    EXPECT_EQ(navigator.breadcrumb(), "Main > All states and territories");
    EXPECT_EQ(press({K::down}),
              (Transcript{"play move", "call cursorDidMove", "nav int vo | U.S. Virgin Islands. 49 of 56."}));
    EXPECT_EQ(navigator.panelRows().front(), (PanelRow{std::nullopt, "U.S. Virgin Islands", "heading"}));
}

TEST_F(NavigatorTest, FilteringFindsFloridaAndItsCapitalCity) {
    navigator.openFromMain(Screen::allStates);
    taken();
    EXPECT_EQ(type("flo"), (Transcript{"call rowsDidChange", "nav int reload | F. Florida. 1 of 3.",
                                       "call rowsDidChange", "nav int reload | F L. Florida. 1 of 1.",
                                       "call rowsDidChange", "nav int reload | F L O. Florida. 1 of 1."}));
    press({K::enter});
    choose("Major cities");
    EXPECT_EQ(navigator.menu->title, "Major cities in Florida");
    ASSERT_FALSE(labels().empty());
    EXPECT_EQ(labels().back(), "Tallahassee");
    EXPECT_EQ(press({K::end, K::enter}),
              (Transcript{"play move", "call cursorDidMove", "nav int vo | Tallahassee. " +
                                                                 std::to_string(labels().size()) + " of " +
                                                                 std::to_string(labels().size()) + ".",
                          "play select", "call cardDidChange", "event int | Tallahassee is the capital of Florida."}));
    EXPECT_EQ(navigator.shownText, "Tallahassee is the capital of Florida.");
    EXPECT_EQ(navigator.displayLabel(*navigator.menu->current()), "Tallahassee, capital");
    EXPECT_EQ(navigator.menu->current()->label, "Tallahassee");
    press({K::escape});
    EXPECT_EQ(navigator.shownText, "");
    EXPECT_EQ(navigator.screen, Screen::state);
}

TEST_F(NavigatorTest, FactsEndWithAStopAndThreeEscapesReachTheMainMenu) {
    navigator.openFromMain(Screen::allStates);
    choose("Ohio");
    choose("Interesting facts");
    EXPECT_EQ(navigator.breadcrumb(), "Main > All states and territories > Ohio");
    const Transcript said = press({K::enter});
    EXPECT_EQ(said, (Transcript{"play select", "call cardDidChange", "event int | " + navigator.shownText}));
    EXPECT_TRUE(navigator.shownText.ends_with("."));
    press({K::escape, K::escape, K::escape});
    EXPECT_EQ(navigator.screen, Screen::main);
    EXPECT_EQ(navigator.historyDepth(), 0);
}

TEST_F(NavigatorTest, QuitQuestionAndBackspaceOnTheMainMenu) {
    navigator.start();
    taken();
    EXPECT_EQ(press({K::escape}), (Transcript{"play open", "call screenDidChange",
                                              "nav int reload | Quit. Are you sure? No, keep exploring. 1 of 2."}));
    EXPECT_EQ(navigator.breadcrumb(), "Main > Quit");
    EXPECT_EQ(press({K::enter}), (Transcript{"play select", "play back", "call screenDidChange",
                                             "nav int reload | Vantora. Main menu. Browse by region. 1 of 8."}));
    EXPECT_EQ(press({K::backspace}),
              (Transcript{"call screenDidChange", "nav int reload | Vantora. Main menu. Browse by region. 1 of 8."}));
    EXPECT_EQ(navigator.screen, Screen::main);
}

TEST_F(NavigatorTest, YesQuitAsksTheHostOnce) {
    navigator.start();
    press({K::escape, K::down});
    EXPECT_EQ(press({K::enter}), (Transcript{"play select", "call quitApp"}));
}

TEST_F(NavigatorTest, HelpScreenReadsKeysAndAsksForUpdates) {
    navigator.openHelp();
    EXPECT_EQ(taken(), (Transcript{"call screenDidChange", "play open", "call screenDidChange",
                                   "nav int reload | Help and about. Keys. 1 of 4."}));
    EXPECT_EQ(press({K::enter}),
              (Transcript{"play select", "call cardDidChange", "event int | " + KeyHelp::text(navigator.words)}));
    EXPECT_EQ(press({K::end, K::enter}),
              (Transcript{"play move", "call cursorDidMove", "nav int vo | Check for updates. 4 of 4.", "play select",
                          "call checkForUpdates"}));
}

TEST_F(NavigatorTest, CommandsFromAnEntryScreenStartFromTheMainMenu) {
    navigator.openFromMain(Screen::allStates);
    choose("Texas");
    navigator.openSettings();
    EXPECT_EQ(navigator.breadcrumb(), "Main > Settings");
    EXPECT_FALSE(navigator.state.has_value());

    navigator.openFromMain(Screen::allStates);
    choose("Texas");
    navigator.openFromMain(Screen::quizMenu);
    EXPECT_EQ(navigator.breadcrumb(), "Main > Quiz");
    EXPECT_FALSE(navigator.state.has_value());
    EXPECT_EQ(navigator.historyDepth(), 1);
    taken();
    EXPECT_EQ(press({K::escape}), (Transcript{"play back", "call screenDidChange",
                                              "nav int reload | Vantora. Main menu. Quiz. 3 of 8."}));

    EXPECT_EQ(press({}), Transcript{});
    navigator.openFromMain(Screen::main);
    EXPECT_EQ(taken(), (Transcript{"nav int | Vantora. Main menu. Quiz. 3 of 8."}));
}

TEST_F(NavigatorTest, RegionsAreLabelledWithTheirCounts) {
    navigator.openFromMain(Screen::regions);
    const auto rows = labels();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows.front(), "Northeast, 11 states and Washington DC");
    EXPECT_EQ(rows.back(), "Territories, 5 places");
    choose("Southwest, 4 states");
    EXPECT_EQ(labels(), (std::vector<std::string>{"Arizona", "New Mexico", "Oklahoma", "Texas"}));
    EXPECT_EQ(navigator.breadcrumb(), "Main > Southwest");
    type("zz");
    EXPECT_EQ(navigator.panelRows(),
              (std::vector<PanelRow>{{std::nullopt, "Southwest", "heading"}, {"How many", "4", std::nullopt}}));
}

TEST_F(NavigatorTest, EscapeClearsAFilterBeforeGoingBack) {
    navigator.openFromMain(Screen::allStates);
    type("rho");
    press({K::enter});
    EXPECT_EQ(press({K::escape}),
              (Transcript{"play back", "call screenDidChange",
                          "nav int reload | All states and territories. Type to narrow the list. Rhode Island. 44 of 56."}));
    type("new z");
    EXPECT_EQ(press({K::down}), (Transcript{"play edge", "nav int | Bottom. No matches for new z."}));
    EXPECT_EQ(press({K::escape}),
              (Transcript{"play back", "call rowsDidChange", "nav int reload | Filter cleared. Alabama. 1 of 56."}));
    type("x");
    EXPECT_EQ(press({K::backspace}),
              (Transcript{"play move", "call rowsDidChange", "nav int reload | Filter cleared. New Mexico. 34 of 56."}));
    press({K::escape});
    EXPECT_EQ(navigator.screen, Screen::main);
}

TEST_F(NavigatorTest, RepeatAndWhereYouAreSayTheLastLineAgain) {
    navigator.start();
    press({K::down});
    navigator.repeatLast();
    EXPECT_EQ(taken(), (Transcript{"answer int | All states and territories. 2 of 8."}));
    navigator.sayWhereYouAre();
    EXPECT_EQ(taken(), (Transcript{"nav int | Vantora. Main menu. All states and territories. 2 of 8."}));
    type("!?/");
    EXPECT_EQ(taken(), Transcript{});
}

TEST_F(NavigatorTest, ClickChoosesARowAndSelectionMovesSilently) {
    navigator.start();
    taken();
    navigator.selectionMoved(4);
    navigator.selectionMoved(99);
    EXPECT_EQ(taken(), Transcript{});
    EXPECT_EQ(navigator.menu->index(), 4);
    navigator.click(3);
    EXPECT_EQ(taken(), (Transcript{"call cursorDidMove", "play select", "play open", "call screenDidChange",
                                   "nav int reload | Compare two states. Choose the first. Type to narrow. Alabama. 1 of 56."}));
    navigator.click(-1);
    EXPECT_EQ(taken(), Transcript{});
}

TEST_F(NavigatorTest, RandomFactKeepsTheScreen) {
    navigator.openFromMain(Screen::allStates);
    cursorTo("Utah");
    taken();
    navigator.randomFact();
    EXPECT_EQ(navigator.screen, Screen::allStates);
    EXPECT_EQ(navigator.menu->current()->label, "Utah");
    EXPECT_TRUE(lastText().starts_with("Random fact. ")) << lastText();
    EXPECT_EQ(navigator.copyText(), navigator.shownText);
}

TEST_F(NavigatorTest, MenuSoundsOffSilencesNavigationSoundsOnly) {
    settings.menuSounds = false;
    navigator.start();
    taken();
    for (const auto kind : {K::down, K::up, K::up}) navigator.handle(Key::of(kind));
    EXPECT_TRUE(host->sounds().empty());
    navigator.beginQuiz({Question{"Q?", "A", {"A", "B"}}});
    navigator.handle(Key::of(K::enter));
    EXPECT_EQ(host->sounds(), (std::vector<std::string>{"correct"}));
}

// Everything the user can do must work the same with no window attached.
TEST_F(NavigatorTest, WithoutAHostTheStateEvolvesTheSame) {
    Navigator headless(shippedData(), settings, navigator.words, std::make_shared<StandardRandom>(7));
    navigator.setHost({});
    Navigator* both[] = {&headless, &navigator};
    for (Navigator* nav : both) {
        nav->start();
        nav->handle(Key::of(K::down));
        nav->handle(Key::of(K::enter));
        for (const char* c : {"t", "e", "x"}) nav->handle(Key::typed(c));
        nav->handle(Key::of(K::enter));
        nav->handle(Key::of(K::pageDown));
        nav->openSettings();
        nav->handle(Key::of(K::right));
        nav->adjustVoice(1);
        nav->openFromMain(Screen::quizMenu);
        nav->handle(Key::of(K::enter));
        nav->handle(Key::of(K::enter));
        nav->handle(Key::typed("a"));
    }
    EXPECT_EQ(headless.screen, Screen::question);
    EXPECT_EQ(headless.screen, navigator.screen);
    EXPECT_EQ(headless.historyDepth(), navigator.historyDepth());
    EXPECT_EQ(headless.menu->index(), navigator.menu->index());
    ASSERT_TRUE(headless.quiz && navigator.quiz);
    EXPECT_EQ(headless.quiz->i, 1);
    EXPECT_EQ(headless.quiz->i, navigator.quiz->i);
    EXPECT_EQ(headless.lastSpoken.substr(0, 16), "Question 2 of 10");
}

TEST_F(NavigatorTest, EveryRowOfTheMainMenusDoesSomething) {
    navigator.start();
    const Screen screens[] = {Screen::main,     Screen::regions,      Screen::allStates, Screen::quizMenu,
                              Screen::compareFirst, Screen::settings, Screen::help,      Screen::quit};
    for (const Screen screen : screens) {
        const auto menu = navigator.build(screen);
        ASSERT_FALSE(menu->all.empty());
        for (const auto& row : menu->all) EXPECT_TRUE(row->isActionable()) << row->label;
    }
}

}  // namespace
}  // namespace vantora::testing
