#include "window/Theme.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace vantora {

Theme::Theme(int textSize, bool highContrast)
    : palette(highContrast ? Palette::highContrast() : Palette::normal()),
      scale(multipliers[static_cast<std::size_t>(std::clamp(textSize, 0, 3))]),
      highContrast(highContrast) {}

int Theme::sized(double base) const {
    // std::round rounds halves away from zero.
    return std::max(static_cast<int>(std::round(scale * base)), smallestSize);
}

QFont Theme::systemFont(int points, QFont::Weight weight) {
    QFont font(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(points);
    font.setWeight(weight);
    return font;
}

QFont Theme::heading() const { return systemFont(headingSize(), QFont::DemiBold); }
QFont Theme::body() const { return systemFont(bodySize(), QFont::Normal); }
QFont Theme::small() const { return systemFont(smallSize(), QFont::Normal); }

double Theme::lineHeight(const QFont& font) {
    const QFontMetricsF metrics(font);
    return std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
}

}  // namespace vantora
