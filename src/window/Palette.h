#pragma once

#include <QColor>
#include <QPalette>

namespace vantora {

// The eleven colours of one look of the window.
struct Palette {
    QColor bg;
    QColor panel;
    QColor panelEdge;
    QColor text;
    QColor textDim;
    QColor accent;
    QColor selectedBg;
    QColor selectedText;
    QColor highlight;
    QColor good;
    QColor bad;

    static QColor rgb(int r, int g, int b) { return QColor(r, g, b); }
    static const Palette& normal();
    static const Palette& highContrast();

    bool operator==(const Palette&) const = default;
};

// Every role of a Qt palette from the window's own colours, so no colour of
// the desktop's theme reaches a widget, a scroll bar or a text selection.
QPalette qtPalette(const Palette& colours);

}  // namespace vantora
