#include "keys/Key.h"
#include "nav/Line.h"
#include "nav/PanelRow.h"
#include "nav/Quiz.h"

#include <gtest/gtest.h>

namespace vantora {
namespace {

TEST(Line, TextAndChannelAloneTakeTheDefaults) {
    const Line line("Top.", Line::Channel::event);
    EXPECT_EQ(line.vo, std::nullopt);
    EXPECT_TRUE(line.interrupt);
    EXPECT_FALSE(line.voiceOverReadsIt);
    EXPECT_FALSE(line.afterReload);
    EXPECT_EQ(Line("Top."), Line("Top.", std::nullopt, Line::Channel::nav, true, false, false));
}

TEST(Line, EqualityComparesEveryField) {
    const Line base("Texas.", Line::Channel::nav, true, true, false);
    EXPECT_EQ(base, Line("Texas.", std::nullopt, Line::Channel::nav, true, true, false));
    EXPECT_NE(base, Line("Texas.", Line::Channel::nav, true, true, true));
    EXPECT_NE(base, Line("Texas.", Line::Channel::nav, false, true, false));
    EXPECT_NE(base, Line("Texas.", std::string("Tex"), Line::Channel::nav, true, true, false));
    EXPECT_NE(base, Line("Texas.", Line::Channel::answer, true, true, false));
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
