#include "window/Theme.h"

#include "settings/Settings.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace vantora {

Theme::Theme(int textSize, bool highContrast, double desktopScale)
    : palette(highContrast ? Palette::highContrast() : Palette::normal()),
      scale(multipliers[static_cast<std::size_t>(std::clamp(textSize, 0, 3))]),
      highContrast(highContrast),
      desktopScale(desktopScale > 0 ? desktopScale : 1.0) {}

double Theme::desktopScaleOf(double logicalDotsPerInch) {
    return logicalDotsPerInch > 0 ? logicalDotsPerInch / standardDotsPerInch : 1.0;
}

Theme Theme::ofWindow(const Settings& settings, bool desktopIncreasesContrast, const QScreen* screen) {
    const QScreen* shown = screen ? screen : QGuiApplication::primaryScreen();
    return Theme(settings.textSize, settings.highContrastWith(desktopIncreasesContrast),
                 shown ? desktopScaleOf(shown->logicalDotsPerInch()) : 1.0);
}

int Theme::sized(double base) const {
    // std::round rounds halves away from zero.
    return std::max(static_cast<int>(std::round(scale * base)), smallestSize);
}

// Point sizes would grow by the desktop's 96/72 on top of the scale, while
// the window's geometry is in pixels: the fonts are sized in pixels.
QFont Theme::systemFont(int size, QFont::Weight weight) const {
    QFont font(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(static_cast<int>(std::round(size * desktopScale)), 1));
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
