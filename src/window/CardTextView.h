#pragma once

#include <QPlainTextEdit>

#include <functional>

namespace vantora {

// The read-only text card. The user enters it to read an overview line by
// line and leaves it with Tab, Escape or Command-period.
class CardTextView : public QPlainTextEdit {
public:
    explicit CardTextView(QWidget* parent = nullptr);

    std::function<void()> backToList;
    std::function<void()> focusChanged;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    static bool leavesCard(const QKeyEvent& event);
    void reportFocusLater();
};

}  // namespace vantora
