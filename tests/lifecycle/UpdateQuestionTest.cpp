#include "lifecycle/UpdateQuestion.h"
#include "support/UpdateQuestions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantora {
namespace {

using Question = UpdateQuestion;

using testing::offer;
using testing::problem;
using testing::upToDate;

const std::string offerText =
    "Vantora has an update.\n\nVersion 2.2.0 is available. You have version 2.1.0.\n\n"
    "Choose the Update button to download and install it.";

TEST(UpdateMessage, WordsEachKindOfAnswer) {
    struct Case {
        Question question;
        std::string text;
    };
    const std::vector<Case> cases{
        {upToDate(), "Hey, Vantora is up to date.\n\nYou have version 2.1.0, which is the newest one."},
        {problem("x"), "Vantora could not check for updates.\n\nx"},
        {offer("  Faster quiz.\nNew sounds.\n\n "), offerText + "\n\nWhat is new:\n\nFaster quiz.\nNew sounds."},
        {offer(" \n\n \t\n"), offerText},
        {offer("\u00a0\u2028Faster quiz.\u2029\u3000"), offerText + "\n\nWhat is new:\n\nFaster quiz."},
        {offer("\u00a0\u2028\u2029\u0085 "), offerText},
        {offer(""), offerText},
    };
    for (const Case& each : cases) EXPECT_EQ(updateMessage(each.question), each.text);
}

TEST(UpdateMessage, TheShortMessageHasNoParagraphBreaksAndNoNotes) {
    const std::string notes = "Faster quiz.\n\nNew sounds.";
    for (const Question& question : {upToDate(), problem("a\n\nb"), offer(notes), offer("")}) {
        const std::string text = updateMessageText(updateMessage(question));
        EXPECT_EQ(text.find("\n\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("Faster quiz"), std::string::npos) << text;
        EXPECT_EQ(text.find("What is new"), std::string::npos) << text;
    }
    EXPECT_EQ(updateMessageText(updateMessage(offer(notes))),
              "Vantora has an update. Version 2.2.0 is available. You have version 2.1.0. "
              "Choose the Update button to download and install it.");
}

}  // namespace
}  // namespace vantora
