#pragma once

#include <QColor>
#include <QWidget>

namespace vantora {

// The drawn focus ring: a rectangle whose outer edge is the view's bounds.
// It never takes the mouse, so clicks reach the list and the card under it.
class FocusRingView : public QWidget {
public:
    static constexpr double width = 3;

    explicit FocusRingView(QWidget* parent = nullptr);

    void setColour(const QColor& colour);
    const QColor& colour() const { return ringColour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor ringColour = Qt::white;
};

}  // namespace vantora
