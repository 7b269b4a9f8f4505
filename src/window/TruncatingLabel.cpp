#include "window/TruncatingLabel.h"

#include <QFontMetricsF>
#include <QPainter>

namespace vantora {

TruncatingLabel::TruncatingLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

double TruncatingLabel::naturalWidth() const { return QFontMetricsF(font()).horizontalAdvance(text()); }

void TruncatingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QString shown = QFontMetrics(font()).elidedText(text(), Qt::ElideRight, width());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

}  // namespace vantora
