#pragma once

#include <QColor>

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

}  // namespace vantora
