#include "keys/Key.h"
#include "nav/Line.h"
#include "nav/PanelRow.h"
#include "nav/Quiz.h"

#include <gtest/gtest.h>

namespace vantora {
namespace {

TEST(Line, TextAndChannelAloneTakeTheDefaults) {
    const Line line{.text = "Top.", .channel = Line::Channel::event};
    EXPECT_EQ(line.vo, std::nullopt);
    EXPECT_TRUE(line.interrupt);
    EXPECT_FALSE(line.voiceOverReadsIt);
    EXPECT_FALSE(line.afterReload);
    EXPECT_EQ(Line{"Top."}, (Line{.text = "Top.", .vo = std::nullopt, .channel = Line::Channel::nav, .interrupt = true,
                                  .voiceOverReadsIt = false, .afterReload = false}));
}

TEST(Line, EqualityComparesEveryField) {
    const Line base{.text = "Texas.", .channel = Line::Channel::nav, .voiceOverReadsIt = true};
    EXPECT_EQ(base, (Line{.text = "Texas.", .vo = std::nullopt, .voiceOverReadsIt = true}));
    EXPECT_NE(base, (Line{.text = "Texas.", .voiceOverReadsIt = true, .afterReload = true}));
    EXPECT_NE(base, (Line{.text = "Texas.", .interrupt = false, .voiceOverReadsIt = true}));
    EXPECT_NE(base, (Line{.text = "Texas.", .vo = "Tex", .voiceOverReadsIt = true}));
    EXPECT_NE(base, (Line{.text = "Texas.", .channel = Line::Channel::answer, .voiceOverReadsIt = true}));
}

TEST(Key, CharacterKeysCompareByTheirCharacter) {
    EXPECT_EQ(Key::typed("a"), Key::typed("a"));
    EXPECT_NE(Key::typed("a"), Key::typed("A"));
    EXPECT_EQ(Key::typed("e\u0301"), Key::typed("e\u0301"));
    EXPECT_NE(Key::of(Key::Kind::up), Key::of(Key::Kind::down));
}

TEST(QuizRecords, TotalIsTheNumberOfQuestions) {
    Quiz quiz;
    quiz.questions.push_back(Question{"What is the capital of Ohio?", "Columbus", {"Columbus", "Dayton"}});
    EXPECT_EQ(quiz.total(), 1);
    EXPECT_EQ(PanelRow({std::nullopt, "Texas", "heading"}), PanelRow({std::nullopt, "Texas", "heading"}));
}

}  // namespace
}  // namespace vantora
