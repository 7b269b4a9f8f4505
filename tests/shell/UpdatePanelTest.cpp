#include "shell/TabbingTextView.h"
#include "shell/UpdatePanel.h"
#include "support/UpdateQuestions.h"
#include "support/qt/AccessibleApplication.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantora {
namespace {

using Question = UpdateQuestion;

using testing::offer;
using testing::problem;
using testing::upToDate;

class UpdateDialogTest : public ::testing::Test {
protected:
    UpdateDialogTest() { testing::makeAccessibleApplication("update_panel_test"); }

    static std::vector<QPushButton*> buttons(QDialog& dialog) {
        auto found = dialog.findChildren<QPushButton*>();
        return {found.begin(), found.end()};
    }
    static std::vector<std::string> buttonTitles(QDialog& dialog) {
        std::vector<std::string> titles;
        for (QPushButton* button : buttons(dialog)) titles.push_back(button->text().toStdString());
        return titles;
    }
    static std::string defaultTitle(QDialog& dialog) {
        for (QPushButton* button : buttons(dialog))
            if (button->isDefault()) return button->text().toStdString();
        return {};
    }
    static TabbingTextView& textBox(QDialog& dialog) { return *dialog.findChild<TabbingTextView*>(); }
    static std::string shortMessage(QDialog& dialog) {
        return dialog.findChild<QLabel*>("message")->text().toStdString();
    }
    static void press(QWidget& to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&to, &event);
    }
    // Answers the next modal dialog with a key pressed where its focus is.
    static void answerWith(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTimer::singleShot(0, [key, modifiers] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            QWidget* focus = dialog->focusWidget();
            ASSERT_NE(focus, nullptr);
            press(*focus, key, modifiers);
            if (dialog->isVisible()) press(*dialog, Qt::Key_Escape);
        });
    }
};

TEST_F(UpdateDialogTest, ShowsEachAnswerWithItsButtonsAndFullText) {
    struct Case {
        Question question;
        std::vector<std::string> buttons;
        std::string defaultButton;
    };
    const std::vector<Case> cases{
        {upToDate(), {"OK"}, "OK"},
        {problem("The update server could not be reached."), {"OK"}, "OK"},
        {offer("Faster quiz."), {"Update", "Not now"}, "Update"},
        {offer(" \n "), {"Update", "Not now"}, "Update"},
    };
    for (const Case& each : cases) {
        const auto dialog = UpdatePanel::makeAsk(each.question, false, nullptr);
        const std::string body = updateMessage(each.question);
        EXPECT_EQ(buttonTitles(*dialog), each.buttons);
        EXPECT_EQ(defaultTitle(*dialog), each.defaultButton);
        EXPECT_EQ(shortMessage(*dialog), updateMessageText(body));
        TabbingTextView& view = textBox(*dialog);
        EXPECT_EQ(view.toPlainText().toStdString(), body);
        EXPECT_EQ(view.accessibleName().toStdString(), "Message");
        EXPECT_TRUE(view.isReadOnly());
        EXPECT_TRUE(view.textInteractionFlags() & Qt::TextSelectableByKeyboard);
        EXPECT_GE(view.minimumWidth(), UpdatePanel::askWidth);
        EXPECT_GT(view.font().pointSizeF(), QApplication::font().pointSizeF());
        EXPECT_EQ(dialog->focusWidget(), &view);
    }
}

TEST_F(UpdateDialogTest, PlainDialogShowsTheTitleOrUnderAScreenReaderTheBody) {
    const std::string body = "The download did not finish. Something.";
    const auto shown = UpdatePanel::makePlain("Update failed", body, false, nullptr);
    EXPECT_EQ(shortMessage(*shown), "Update failed");
    EXPECT_EQ(textBox(*shown).toPlainText().toStdString(), body);
    EXPECT_EQ(buttonTitles(*shown), std::vector<std::string>{"OK"});
    EXPECT_EQ(shown->focusWidget(), &textBox(*shown));

    const auto read = UpdatePanel::makePlain("Update failed", body, true, nullptr);
    EXPECT_EQ(shortMessage(*read), body);
    // The screen reader starts at the button and reads the dialog itself.
    EXPECT_EQ(read->focusWidget(), buttons(*read).front());
}

TEST_F(UpdateDialogTest, ShortMessageIsReadAsWrittenEvenWhenItLooksLikeMarkup) {
    Question question = offer("");
    question.newVersion = "<b>2.2.0</b>";
    const auto asked = UpdatePanel::makeAsk(question, false, nullptr);
    const auto plain = UpdatePanel::makePlain("Update", "Version <i>2.2.0</i> is available.", true, nullptr);
    const auto readAloud = [](QDialog& dialog) {
        QAccessibleInterface* label = QAccessible::queryAccessibleInterface(dialog.findChild<QLabel*>("message"));
        return label == nullptr ? std::string("<no label>") : label->text(QAccessible::Name).toStdString();
    };
    EXPECT_EQ(readAloud(*asked), updateMessageText(updateMessage(question)));
    EXPECT_EQ(readAloud(*plain), "Version <i>2.2.0</i> is available.");
}

TEST_F(UpdateDialogTest, TabAndShiftTabMoveTheFocusAndInsertNothing) {
    const auto dialog = UpdatePanel::makeAsk(offer("Notes."), false, nullptr);
    dialog->show();
    ASSERT_TRUE(testing::runUntil([&] { return dialog->isVisible(); }));
    TabbingTextView& view = textBox(*dialog);
    const QString before = view.toPlainText();
    press(view, Qt::Key_Tab);
    ASSERT_NE(dialog->focusWidget(), &view);
    EXPECT_EQ(dialog->focusWidget()->property("text").toString(), "Update");
    press(*dialog->focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(dialog->focusWidget()->property("text").toString(), "Not now");
    view.setFocus();
    press(view, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(dialog->focusWidget()->property("text").toString(), "Not now");
    view.setFocus();
    press(view, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(dialog->focusWidget()->property("text").toString(), "Not now");
    EXPECT_EQ(view.toPlainText(), before);
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();
}

TEST_F(UpdateDialogTest, ReturnInTheTextPressesTheDefaultButton) {
    struct Case {
        Question question;
        int key;
        Qt::KeyboardModifiers modifiers;
        UpdateAnswer answer;
    };
    const std::vector<Case> cases{
        {offer("Notes."), Qt::Key_Return, Qt::NoModifier, UpdateAnswer::update},
        {offer("Notes."), Qt::Key_Enter, Qt::KeypadModifier, UpdateAnswer::update},
        {offer("Notes."), Qt::Key_Escape, Qt::NoModifier, UpdateAnswer::later},
        // With a modifier held Return is the text view's; the dialog stays
        // until the helper closes it.
        {offer("Notes."), Qt::Key_Return, Qt::ShiftModifier, UpdateAnswer::later},
        {offer("Notes."), Qt::Key_Return, Qt::ControlModifier, UpdateAnswer::later},
        {upToDate(), Qt::Key_Return, Qt::NoModifier, UpdateAnswer::closed},
    };
    for (const Case& each : cases) {
        answerWith(each.key, each.modifiers);
        EXPECT_EQ(UpdatePanel::ask(each.question, false, nullptr), each.answer) << each.key;
    }
}

}  // namespace
}  // namespace vantora
