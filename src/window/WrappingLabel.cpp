#include "window/WrappingLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace vantora {

WrappingLabel::WrappingLabel(int maxLines, QWidget* parent) : QLabel(parent), lineLimit(std::max(maxLines, 1)) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QStringList WrappingLabel::shownLines() const {
    const QString all = text();
    const QFontMetricsF metrics(font());
    const int fitting = std::max(static_cast<int>(std::floor((height() + 0.5) / metrics.lineSpacing())), 1);
    const int limit = std::min(lineLimit, fitting);
    QTextLayout layout(all, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width());
        if (lines.size() + 1 == limit) {
            // The last line allowed takes the rest of the text, cut short.
            QString rest = all.mid(line.textStart());
            rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
            lines << metrics.elidedText(rest.trimmed(), Qt::ElideRight, width());
            break;
        }
        lines << all.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

void WrappingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    double y = 0;
    for (const QString& line : shownLines()) {
        painter.drawText(QRectF(0, y, width(), metrics.lineSpacing()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         line);
        y += metrics.lineSpacing();
    }
}

}  // namespace vantora
