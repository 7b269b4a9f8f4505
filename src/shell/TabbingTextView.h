#pragma once

#include <QPlainTextEdit>

class QPushButton;

namespace vantora {

// The read-only text of a dialog. Tab and Shift+Tab move the keyboard focus
// to the next or previous control of the dialog (never inserting a tab), and
// Return or Enter with no modifier held presses the dialog's default button
// while the text cannot be edited. Every other key works as in any text view,
// so the text can be read and selected line by line.
class TabbingTextView : public QPlainTextEdit {
public:
    explicit TabbingTextView(QWidget* parent = nullptr);

    // The default button of the dialog this view is in, if it has one.
    QPushButton* defaultButton() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace vantora
