#include "window/WindowStyle.h"

#include "window/DeferredStyleIcon.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace vantora {

WindowStyle::WindowStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void WindowStyle::useForApplication() {
    if (!dynamic_cast<const WindowStyle*>(QApplication::style())) QApplication::setStyle(new WindowStyle);
}

QIcon WindowStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                const QWidget* widget) const {
    if (standardIcon == SP_ToolBarHorizontalExtensionButton && option == nullptr && baseStyle() != nullptr)
        return DeferredStyleIcon::of(*baseStyle(), standardIcon, widget);
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

void WindowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_PanelButtonCommand || !qobject_cast<const QPushButton*>(widget)) return;
    const QRect box = option->rect;
    const QColor edge = option->palette.color(QPalette::Light);
    const int width = std::min({buttonEdgeWidth, box.width() / 2, box.height() / 2});
    painter->fillRect(QRect(box.left(), box.top(), box.width(), width), edge);
    painter->fillRect(QRect(box.left(), box.bottom() - width + 1, box.width(), width), edge);
    painter->fillRect(QRect(box.left(), box.top(), width, box.height()), edge);
    painter->fillRect(QRect(box.right() - width + 1, box.top(), width, box.height()), edge);
}

}  // namespace vantora
