#include "window/DeferredStyleIcon.h"

namespace vantora {

DeferredStyleIcon::DeferredStyleIcon(const QStyle& style, QStyle::StandardPixmap which, const QWidget* widget)
    : style(&style), which(which), widget(widget) {}

QIcon DeferredStyleIcon::of(const QStyle& style, QStyle::StandardPixmap which, const QWidget* widget) {
    return QIcon(new DeferredStyleIcon(style, which, widget));
}

// A style gone before its icon was asked for leaves no icon.
const QIcon& DeferredStyleIcon::icon() {
    if (!made) made = style ? style->standardIcon(which, nullptr, widget) : QIcon();
    return *made;
}

void DeferredStyleIcon::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) {
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize DeferredStyleIcon::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return icon().actualSize(size, mode, state);
}

QPixmap DeferredStyleIcon::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return icon().pixmap(size, mode, state);
}

// Asked for size in device pixels at the given scale.
QPixmap DeferredStyleIcon::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) {
    return icon().pixmap(size / scale, scale, mode, state);
}

QList<QSize> DeferredStyleIcon::availableSizes(QIcon::Mode mode, QIcon::State state) {
    return icon().availableSizes(mode, state);
}

QString DeferredStyleIcon::iconName() { return icon().name(); }

bool DeferredStyleIcon::isNull() { return icon().isNull(); }

QString DeferredStyleIcon::key() const { return QStringLiteral("DeferredStyleIcon"); }

QIconEngine* DeferredStyleIcon::clone() const { return new DeferredStyleIcon(*this); }

}  // namespace vantora
