#include "shell/TabbingTextView.h"

#include <QKeyEvent>
#include <QPushButton>

namespace vantora {
namespace {

constexpr Qt::KeyboardModifiers heldModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool isReturn(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

TabbingTextView::TabbingTextView(QWidget* parent) : QPlainTextEdit(parent) {}

QPushButton* TabbingTextView::defaultButton() const {
    for (QPushButton* button : window()->findChildren<QPushButton*>()) {
        if (button->isDefault() && button->isEnabled()) return button;
    }
    return nullptr;
}

void TabbingTextView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers held = event->modifiers() & heldModifiers;
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && held == Qt::ShiftModifier)) {
        focusNextPrevChild(false);
        event->accept();
        return;
    }
    if (key == Qt::Key_Tab && held == Qt::NoModifier) {
        focusNextPrevChild(true);
        event->accept();
        return;
    }
    if (isReturn(key) && held == Qt::NoModifier && isReadOnly()) {
        if (QPushButton* button = defaultButton()) {
            button->click();
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

}  // namespace vantora
