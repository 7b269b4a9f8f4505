#pragma once

#include "window/Palette.h"

#include <QFont>

#include <array>

namespace vantora {

// A palette joined with the scale of the user's text size. Sizes are in
// points; fonts are the desktop's sans-serif family.
class Theme {
public:
    static constexpr std::array<double, 4> multipliers{0.85, 1.0, 1.25, 1.55};
    static constexpr int smallestSize = 11;

    Theme(int textSize, bool highContrast);

    Palette palette;
    double scale;
    bool highContrast;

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
    static QFont systemFont(int points, QFont::Weight weight);
};

}  // namespace vantora
