#pragma once

#include "window/Palette.h"

#include <QFont>

#include <array>

class QScreen;

namespace vantora {

class Settings;

// A palette joined with the scale of the user's text size. Sizes are in
// logical pixels, the unit of the window's geometry, as they are on a
// desktop at its standard 96 dots per inch; a desktop asked for larger text
// (a higher font DPI, GNOME's text scaling) enlarges the fonts in proportion
// through desktopScale. Fonts are the desktop's sans-serif family.
class Theme {
public:
    static constexpr std::array<double, 4> multipliers{0.85, 1.0, 1.25, 1.55};
    static constexpr int smallestSize = 11;
    static constexpr double standardDotsPerInch = 96;

    Theme(int textSize, bool highContrast, double desktopScale = 1.0);

    // The desktop's text scale: its logical dots per inch over the standard 96.
    static double desktopScaleOf(double logicalDotsPerInch);
    // The window's theme: the user's text size and contrast (with the
    // desktop's contrast preference) at the text scale of the screen shown
    // on, the primary screen when none is given.
    static Theme ofWindow(const Settings& settings, bool desktopIncreasesContrast, const QScreen* screen = nullptr);

    Palette palette;
    double scale;
    bool highContrast;
    double desktopScale;

    int headingSize() const { return sized(20); }
    int bodySize() const { return sized(16); }
    int smallSize() const { return sized(13); }

    QFont heading() const;
    QFont appName() const { return heading(); }
    QFont body() const;
    QFont small() const;

    // The height of one line of the font, rounded up to a whole pixel.
    static double lineHeight(const QFont& font);

private:
    int sized(double base) const;
    QFont systemFont(int size, QFont::Weight weight) const;
};

}  // namespace vantora
