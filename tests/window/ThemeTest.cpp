#include "WindowFixture.h"
#include "window/Theme.h"

#include <QFontInfo>
#include <gtest/gtest.h>

#include <cmath>

namespace vantora {
namespace {

TEST(Theme, SizesFollowTheTextSizeAndClamp) {
    struct Case {
        int textSize;
        double scale;
        int heading, body, small;
    };
    const Case cases[] = {
        {-1, 0.85, 17, 14, 11}, {0, 0.85, 17, 14, 11}, {1, 1.0, 20, 16, 13},
        {2, 1.25, 25, 20, 16},  {3, 1.55, 31, 25, 20}, {9, 1.55, 31, 25, 20},
    };
    for (const Case& c : cases) {
        const Theme theme(c.textSize, false);
        EXPECT_DOUBLE_EQ(theme.scale, c.scale) << c.textSize;
        EXPECT_EQ(theme.headingSize(), c.heading) << c.textSize;
        EXPECT_EQ(theme.bodySize(), c.body) << c.textSize;
        EXPECT_EQ(theme.smallSize(), c.small) << c.textSize;
        EXPECT_GE(theme.smallSize(), Theme::smallestSize);
    }
}

// Sizes are pixels, the unit of the window's geometry, not points (which a
// 96-DPI desktop makes a third larger).
TEST(Theme, FontsAreTheDesktopSansSerifWithASemiboldHeading) {
    testing::ensureApplication();
    const Theme theme(2, false);
    EXPECT_EQ(theme.heading().pixelSize(), 25);
    EXPECT_EQ(theme.heading().weight(), QFont::DemiBold);
    EXPECT_EQ(theme.appName(), theme.heading());
    EXPECT_EQ(theme.body().pixelSize(), 20);
    EXPECT_EQ(theme.body().weight(), QFont::Normal);
    EXPECT_EQ(theme.small().pixelSize(), 16);
    EXPECT_EQ(QFontInfo(theme.body()).pixelSize(), 20);
    for (const QFont& font : {theme.heading(), theme.body(), theme.small()}) {
        const double height = Theme::lineHeight(font);
        EXPECT_EQ(height, std::ceil(height));
        EXPECT_GE(height, QFontInfo(font).pixelSize());
    }
}

// A desktop asked for larger text enlarges every size in proportion, on top
// of the user's own text size.
TEST(Theme, ADesktopWithLargerTextEnlargesTheFontsInProportion) {
    testing::ensureApplication();
    struct Case {
        double dotsPerInch;
        int textSize;
        int heading, body, small;
    };
    const Case cases[] = {
        {96, 1, 20, 16, 13}, {144, 1, 30, 24, 20}, {120, 3, 39, 31, 25}, {0, 1, 20, 16, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dotsPerInch);
        const Theme theme(c.textSize, false, Theme::desktopScaleOf(c.dotsPerInch));
        EXPECT_EQ(theme.heading().pixelSize(), c.heading);
        EXPECT_EQ(theme.body().pixelSize(), c.body);
        EXPECT_EQ(theme.small().pixelSize(), c.small);
        // The sizes the layout speaks of stay those of the text size alone.
        EXPECT_EQ(theme.bodySize(), Theme(c.textSize, false).bodySize());
    }
}

double channel(double c) {
    c /= 255;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(Theme, FocusRingAndSelectionOutlineStandOutInBothPalettes) {
    for (const Palette* palette : {&Palette::normal(), &Palette::highContrast()}) {
        EXPECT_GE(contrast(palette->accent, palette->panel), 3.0);
        EXPECT_GE(contrast(palette->accent, palette->bg), 3.0);
        EXPECT_GE(contrast(palette->text, palette->panel), 3.0);
    }
    // The published figures, to two places.
    EXPECT_NEAR(contrast(Palette::normal().accent, Palette::normal().panel), 5.75, 0.005);
    EXPECT_NEAR(contrast(Palette::normal().accent, Palette::normal().bg), 7.02, 0.005);
    EXPECT_NEAR(contrast(Palette::normal().text, Palette::normal().panel), 13.35, 0.005);
    EXPECT_NEAR(contrast(Palette::highContrast().accent, Palette::highContrast().panel), 19.56, 0.005);
    EXPECT_NEAR(contrast(Palette::highContrast().text, Palette::highContrast().panel), 21.0, 0.005);
}

TEST(Theme, HighContrastChangesOnlyTheColours) {
    testing::ensureApplication();
    for (int size = 0; size <= 3; ++size) {
        const Theme plain(size, false), contrasted(size, true);
        EXPECT_EQ(plain.palette, Palette::normal());
        EXPECT_EQ(contrasted.palette, Palette::highContrast());
        EXPECT_TRUE(contrasted.highContrast);
        EXPECT_EQ(plain.scale, contrasted.scale);
        EXPECT_EQ(plain.heading(), contrasted.heading());
        EXPECT_EQ(plain.body(), contrasted.body());
        EXPECT_EQ(plain.small(), contrasted.small());
    }
}

}  // namespace
}  // namespace vantora
