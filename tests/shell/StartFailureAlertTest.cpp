#include "settings/Settings.h"
#include "shell/ShellTexts.h"
#include "shell/StartFailureAlert.h"
#include "shell/SystemContrast.h"
#include "support/qt/AccessibleApplication.h"
#include "support/qt/PaintedPixels.h"
#include "window/DialogLook.h"
#include "window/FocusRingView.h"
#include "window/Theme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <gtest/gtest.h>

#include <vector>

namespace vantora {
namespace {

using testing::lightShare;
using testing::pixelsOf;

class StartFailureAlertTest : public ::testing::Test {
protected:
    StartFailureAlertTest() { testing::makeAccessibleApplication("start_failure_alert_test"); }
};

// The alert comes before the window, from the settings and the desktop
// alone; the desktop's preference arrives after the alert is made.
TEST_F(StartFailureAlertTest, TheAlertTakesTheWindowsLookFromTheSettingsAndTheDesktop) {
    struct Case {
        const char* what;
        bool highContrast;
        bool chosen;
        bool desktopAsks;
        int textSize;
        bool expectHighContrast;
    };
    const std::vector<Case> cases{
        {"high contrast chosen in the settings", true, true, false, 3, true},
        {"high contrast asked for by the desktop", false, false, true, 0, true},
        {"the standard look chosen over the desktop's asking", false, true, true, 2, false},
        {"the standard look", false, false, false, 1, false},
    };
    const double desktopScale = Theme::desktopScaleOf(QGuiApplication::primaryScreen()->logicalDotsPerInch());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings settings("", false);
        settings.highContrast = c.highContrast;
        settings.highContrastChosen = c.chosen;
        settings.textSize = c.textSize;
        // A connection to no bus: the desktop says only what the test sends.
        SystemContrast desktop(QDBusConnection(QStringLiteral("no bus")));
        const auto alert = makeStartFailureAlert("The entries file is damaged.", settings, desktop);
        alert->show();
        ASSERT_TRUE(testing::runUntil([&] { return alert->isVisible(); }));
        if (c.desktopAsks) emit desktop.changed(true);
        QApplication::processEvents();
        const Theme expected(c.textSize, c.expectHighContrast, desktopScale);
        const Palette& p = expected.palette;
        const QImage image = alert->grab().toImage();
        const auto& message = *alert->findChild<QLabel*>("qt_msgbox_label");
        const auto& why = *alert->findChild<QLabel*>("qt_msgbox_informativelabel");
        EXPECT_EQ(message.text().toStdString(), ShellTexts::couldNotStart());
        EXPECT_EQ(image.pixelColor(1, 1), p.bg);
        EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), p.bg);
        EXPECT_GT(pixelsOf(image, *alert, message, p.text), 20);
        EXPECT_GT(pixelsOf(image, *alert, why, p.text), 20);
        EXPECT_LT(lightShare(image), 0.25);
        EXPECT_EQ(why.font().pixelSize(), expected.body().pixelSize());
        const FocusRingView* ring = dialogFocusRing(*alert);
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->colour(), p.accent);
    }
}

}  // namespace
}  // namespace vantora
