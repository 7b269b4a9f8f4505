#include "window/WindowFrameFile.h"
#include "window/WindowPlacement.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace vantora {
namespace {

const QRect wide{0, 0, 1920, 1080};
const QRect laptop{0, 0, 1280, 800};
const QRect small{0, 0, 800, 600};

TEST(WindowPlacementTest, TheFirstFrameIsCentredAndShrinksWithTheScreenDownToTheMinimum) {
    struct Case {
        QRect visible;
        QRect expected;
    };
    const Case cases[] = {
        {wide, QRect(510, 230, 900, 620)},
        {laptop, QRect(190, 90, 900, 620)},
        {QRect(0, 0, 900, 700), QRect(45, 52, 810, 595)},  // 0.9 × 900, 0.85 × 700
        {small, QRect(40, 40, 720, 520)},                  // the minimum, though more than the fractions
        {QRect(1920, 24, 1280, 776), QRect(2110, 102, 900, 620)},
        {WindowPlacement::noScreen, QRect(270, 140, 900, 620)},
    };
    for (const Case& c : cases) EXPECT_EQ(WindowPlacement::initial(c.visible), c.expected) << c.visible.width();
}

TEST(WindowPlacementTest, ASavedFrameIsKeptWhileItsTopEdgeCanBeReached) {
    const std::vector<QRect> twoScreens{laptop, QRect(1280, 0, 1920, 1080)};
    struct Case {
        QRect saved;
        std::optional<QRect> expected;
    };
    const Case cases[] = {
        {QRect(100, 50, 800, 600), QRect(100, 50, 800, 600)},
        {QRect(1500, 300, 1000, 700), QRect(1500, 300, 1000, 700)},   // on the second screen
        {QRect(1200, 100, 800, 600), QRect(1200, 100, 800, 600)},     // across both
        {QRect(-600, 100, 800, 600), QRect(-600, 100, 800, 600)},     // mostly off the left edge, 200 still there
        {QRect(-700, 100, 800, 600), std::nullopt},                   // 100 left: too little to take hold of
        {QRect(100, -30, 800, 600), std::nullopt},                    // title bar above the screen
        {QRect(100, 760, 800, 600), std::nullopt},                    // top edge at the bottom
        {QRect(5000, 5000, 800, 600), std::nullopt},                  // a screen that is gone
        {QRect(100, 50, 700, 600), std::nullopt},                     // below the minimum: not a frame we saved
        {QRect(100, 50, 1600, 1000), QRect(0, 0, 1280, 800)},         // larger than its screen now: shrunk
        {QRect(100, 50, 1000, 1000), QRect(100, 0, 1000, 800)},
    };
    for (const Case& c : cases) EXPECT_EQ(WindowPlacement::usable(c.saved, twoScreens), c.expected) << c.saved.x() << "," << c.saved.y();
    EXPECT_EQ(WindowPlacement::choose(QRect(5000, 5000, 800, 600), laptop, twoScreens), QRect(190, 90, 900, 620));
    EXPECT_EQ(WindowPlacement::choose(std::nullopt, laptop, twoScreens), QRect(190, 90, 900, 620));
    EXPECT_EQ(WindowPlacement::usable(QRect(100, 50, 800, 600), {}), std::nullopt);
}

TEST(WindowFrameFileTest, AFrameSurvivesTheFileAndADamagedFileIsNoFrame) {
    const QRect frame(-120, 40, 1024, 700);
    EXPECT_EQ(WindowFrameFile::parse(WindowFrameFile::format(frame)), frame);
    const char* damaged[] = {
        "",
        "not json",
        "[1, 2, 3, 4]",
        R"({"x": 1, "y": 2, "width": 800})",
        R"({"x": 1, "y": 2, "width": 800, "height": "600"})",
        R"({"x": 1.5, "y": 2, "width": 800, "height": 600})",
        R"({"x": 1, "y": 2, "width": 0, "height": 600})",
        R"({"x": 1, "y": 2, "width": -800, "height": 600})",
        R"({"x": 99999999999999999999, "y": 2, "width": 800, "height": 600})",
        R"({"x": 40000, "y": 2, "width": 800, "height": 600})",
        R"({"x": 1, "y": 2, "width": 800, "height": 600)",
        "\xff\xfe{\x00",
    };
    for (const char* text : damaged) EXPECT_EQ(WindowFrameFile::parse(text), std::nullopt) << text;

    testing::ScratchFolder folder;
    EXPECT_EQ(WindowFrameFile::read(folder.file("missing.json")), std::nullopt);
    EXPECT_EQ(WindowFrameFile::read(folder.write("frame.json", WindowFrameFile::format(frame))), frame);
    const std::string padded = R"({"x": 1, "y": 2, "width": 800, "height": 600})" + std::string(2000, ' ');
    EXPECT_EQ(WindowFrameFile::read(folder.write("large.json", padded)), std::nullopt);
    EXPECT_EQ(WindowFrameFile::read(folder.path()), std::nullopt);
}

}  // namespace
}  // namespace vantora
