#include "window/CardTextView.h"

#include "keys/qt/QtKeyChord.h"

#include <QKeyEvent>
#include <QTimer>

namespace vantora {

CardTextView::CardTextView(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setContextMenuPolicy(Qt::NoContextMenu);
    document()->setDocumentMargin(0);
    setViewportMargins(8, 6, 8, 6);
    setAccessibleName(QStringLiteral("Card"));
}

bool CardTextView::leavesCard(const QKeyEvent& event) {
    const KeyChord chord = QtKeyChord::fromKeyEvent(event);
    using Mod = KeyChord::Modifier;
    if (chord.chars == KeyChord::tab) return true;
    if (chord.chars == KeyChord::escape && chord.mods == Mod::none) return true;
    return chord.chars == "." && chord.mods == Mod::command;
}

bool CardTextView::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (leavesCard(*key)) {
            if (event->type() == QEvent::KeyPress && backToList) backToList();
            event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void CardTextView::keyPressEvent(QKeyEvent* event) {
    if (leavesCard(*event)) {
        if (backToList) backToList();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CardTextView::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    reportFocusLater();
}

void CardTextView::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    reportFocusLater();
}

void CardTextView::reportFocusLater() {
    QTimer::singleShot(0, this, [this] {
        if (focusChanged) focusChanged();
    });
}

}  // namespace vantora
