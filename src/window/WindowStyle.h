#pragma once

#include <QProxyStyle>

namespace vantora {

// Fusion, which takes every colour from the palette, with push buttons
// edged in the palette's edge colour (QPalette::Light): Fusion's own edge is
// a shade darker than the window, which on black is no edge at all.
class WindowStyle : public QProxyStyle {
public:
    static constexpr int buttonEdgeWidth = 2;

    WindowStyle();

    // Makes the application draw its widgets in this style, once.
    static void useForApplication();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    // The menu bar's overflow button, made with every menu bar, gets its
    // icon from Fusion only once it is drawn.
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace vantora
