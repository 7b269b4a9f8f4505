#include "window/FocusRingView.h"

#include <QPainter>

namespace vantora {

FocusRingView::FocusRingView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void FocusRingView::setColour(const QColor& colour) {
    ringColour = colour;
    update();
}

void FocusRingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(ringColour, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    const double inset = width / 2;
    painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}

}  // namespace vantora
