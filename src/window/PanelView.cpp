#include "window/PanelView.h"

#include <QPainter>

namespace vantora {

PanelView::PanelView(QWidget* parent) : QWidget(parent) {}

void PanelView::setFill(const QColor& colour) {
    fillColour = colour;
    update();
}

void PanelView::setBorder(std::optional<QColor> colour, double width) {
    border = colour;
    borderWidth = width;
    update();
}

void PanelView::setBottomLine(std::optional<QColor> colour) {
    bottomLine = colour;
    update();
}

void PanelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF bounds = rect();
    painter.fillRect(bounds, fillColour);
    if (border) {
        const double half = borderWidth / 2;
        painter.setPen(QPen(*border, borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(bounds.adjusted(half, half, -half, -half));
    }
    if (bottomLine) painter.fillRect(QRectF(0, bounds.height() - 2, bounds.width(), 2), *bottomLine);
}

}  // namespace vantora
