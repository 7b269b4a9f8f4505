#pragma once

#include "keys/KeyChord.h"

#include <QTableView>

class QKeyEvent;
class QMouseEvent;

namespace vantora {

class ListController;

// The list every screen shows. Keys, clicks, copy and cancel become calls on
// its controller, so every list behaves alike and typing always narrows it.
class ListTable : public QTableView {
public:
    explicit ListTable(QWidget* parent = nullptr);

    void setController(ListController* owner) { controller = owner; }
    ListController* listController() const { return controller; }

    // Whether the list is its window's focused widget, even while the window
    // itself is in the background.
    bool isFirstResponder() const;

    static KeyChord chord(const QKeyEvent& event);

    // Opens the row as Return does, once the caller (a screen reader's press
    // on a cell) has returned; a row gone by then is not opened.
    void pressLater(const QModelIndex& row);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void typeCharacters(const QString& text);
    void reportFocusLater();
    int countClick(const QMouseEvent& event);

    ListController* controller = nullptr;
    struct Click {
        Qt::MouseButton button = Qt::NoButton;
        quint64 time = 0;
        QPointF position;
    };
    Click lastClick;
    int clicks = 0;
};

}  // namespace vantora
