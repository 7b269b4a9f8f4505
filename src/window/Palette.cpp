#include "window/Palette.h"

namespace vantora {

const Palette& Palette::normal() {
    static const Palette palette{
        rgb(15, 23, 42),    rgb(30, 41, 59),    rgb(51, 65, 85),   rgb(241, 245, 249),
        rgb(160, 174, 192), rgb(96, 165, 250),  rgb(37, 99, 235),  rgb(255, 255, 255),
        rgb(250, 204, 21),  rgb(74, 222, 128),  rgb(248, 113, 113),
    };
    return palette;
}

const Palette& Palette::highContrast() {
    static const Palette palette{
        rgb(0, 0, 0),       rgb(0, 0, 0),     rgb(255, 255, 255), rgb(255, 255, 255),
        rgb(255, 255, 255), rgb(255, 255, 0), rgb(255, 255, 0),   rgb(0, 0, 0),
        rgb(255, 255, 0),   rgb(0, 255, 0),   rgb(255, 128, 128),
    };
    return palette;
}

QPalette qtPalette(const Palette& colours) {
    QPalette qt;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        qt.setColor(group, QPalette::Window, colours.bg);
        qt.setColor(group, QPalette::WindowText, colours.text);
        qt.setColor(group, QPalette::Base, colours.panel);
        qt.setColor(group, QPalette::AlternateBase, colours.panel);
        qt.setColor(group, QPalette::Text, colours.text);
        qt.setColor(group, QPalette::PlaceholderText, colours.textDim);
        qt.setColor(group, QPalette::Button, colours.panel);
        qt.setColor(group, QPalette::ButtonText, colours.text);
        qt.setColor(group, QPalette::BrightText, colours.highlight);
        qt.setColor(group, QPalette::Highlight, colours.selectedBg);
        qt.setColor(group, QPalette::HighlightedText, colours.selectedText);
        qt.setColor(group, QPalette::ToolTipBase, colours.panel);
        qt.setColor(group, QPalette::ToolTipText, colours.text);
        qt.setColor(group, QPalette::Link, colours.accent);
        qt.setColor(group, QPalette::LinkVisited, colours.accent);
        qt.setColor(group, QPalette::Light, colours.panelEdge);
        qt.setColor(group, QPalette::Midlight, colours.panelEdge);
        qt.setColor(group, QPalette::Mid, colours.panelEdge);
        qt.setColor(group, QPalette::Dark, colours.bg);
        qt.setColor(group, QPalette::Shadow, colours.bg);
    }
    return qt;
}

}  // namespace vantora
