#include "window/ListTable.h"

#include "keys/KeyMap.h"
#include "keys/qt/QtKeyChord.h"
#include "nav/Menu.h"
#include "window/ListController.h"
#include "window/ListTableAccessible.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTimer>

namespace vantora {

ListTable::ListTable(QWidget* parent) : QTableView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    setAutoScroll(false);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

bool ListTable::isFirstResponder() const { return window() && window()->focusWidget() == this; }

KeyChord ListTable::chord(const QKeyEvent& event) { return QtKeyChord::fromKeyEvent(event); }

bool ListTable::event(QEvent* event) {
    // Tab belongs to the list's own key handling, not to Qt's focus chain.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QTableView::event(event);
}

void ListTable::keyPressEvent(QKeyEvent* event) {
    if (!controller) return;
    if (event->matches(QKeySequence::Copy)) {
        controller->listCopy();
        return;
    }
    const KeyChord pressed = chord(*event);
    if (event->isAutoRepeat() && !KeyMap::repeats(pressed.chars)) return;
    if (const auto key = KeyMap::listKey(pressed)) {
        controller->listKey(*key);
        return;
    }
    if (pressed.chars == KeyChord::tab) {
        focusNextPrevChild((pressed.mods & KeyChord::Modifier::shift) == 0);
        return;
    }
    using Mod = KeyChord::Modifier;
    if (pressed.mods & (Mod::control | Mod::option)) return;
    if (pressed.mods & Mod::command) {
        // The table's own Command-key handling would move its cursor behind
        // the navigator's back; such keys are left to the window.
        event->ignore();
        return;
    }
    typeCharacters(event->text());
}

void ListTable::typeCharacters(const QString& text) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end != -1; end = graphemes.toNextBoundary()) {
        const std::string character = text.mid(start, end - start).toStdString();
        start = end;
        if (Menu::isFilterCharacter(character)) controller->listKey(Key::typed(character));
    }
}

// Only a single primary click opens a row: the second and later clicks of a
// double or triple click, other buttons and any dragging do nothing, so one
// gesture opens at most one screen.
void ListTable::mousePressEvent(QMouseEvent* event) {
    if (countClick(*event) != 1 || event->button() != Qt::LeftButton) return;
    const int row = rowAt(static_cast<int>(event->position().y()));
    setFocus(Qt::MouseFocusReason);
    if (row >= 0 && controller) controller->listClicked(row);
}

void ListTable::mouseDoubleClickEvent(QMouseEvent* event) { countClick(*event); }

// Qt reports the second press of a double click apart but a third press as a
// plain press again; the count of the clicks in a row is kept here.
int ListTable::countClick(const QMouseEvent& event) {
    const auto* hints = QGuiApplication::styleHints();
    const bool continues = clicks > 0 && event.button() == lastClick.button &&
                           event.timestamp() - lastClick.time <= static_cast<quint64>(hints->mouseDoubleClickInterval()) &&
                           (event.position() - lastClick.position).manhattanLength() <= hints->mouseDoubleClickDistance();
    clicks = continues ? clicks + 1 : 1;
    lastClick = {event.button(), event.timestamp(), event.position()};
    return clicks;
}
void ListTable::mouseMoveEvent(QMouseEvent*) {}
void ListTable::mouseReleaseEvent(QMouseEvent*) {}

void ListTable::pressLater(const QModelIndex& row) {
    QTimer::singleShot(0, this, [this, pressed = QPersistentModelIndex(row)] {
        if (pressed.isValid() && controller) controller->listPressed(pressed.row());
    });
}

// Screen readers hear of the list taking the focus first and of its current
// row after that, so that the row is read on entering the list.
void ListTable::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    reportFocusLater();
    QTimer::singleShot(0, this, [this] {
        if (hasFocus()) ListTableAccessible::notify(*this, QAccessible::Focus, currentIndex());
    });
}

void ListTable::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    reportFocusLater();
}

// The cells' changes reach screen readers under the cells' own numbering.
void ListTable::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    ListTableAccessible::notify(*this, QAccessible::Focus, current);
    QAbstractItemView::currentChanged(current, previous);
}

void ListTable::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    ListTableAccessible::notify(*this, QAccessible::SelectionAdd, selected.indexes().value(0));
    ListTableAccessible::notify(*this, QAccessible::SelectionRemove, deselected.indexes().value(0));
    QAbstractItemView::selectionChanged(selected, deselected);
}

void ListTable::reportFocusLater() {
    QTimer::singleShot(0, this, [this] {
        if (controller) controller->focusChanged();
    });
}

}  // namespace vantora
