#include "WindowFixture.h"
#include "shell/TabbingTextView.h"
#include "shell/UpdatePanel.h"
#include "support/UpdateQuestions.h"
#include "support/qt/PaintedPixels.h"
#include "window/DialogLook.h"
#include "window/FocusRingView.h"
#include "window/Theme.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantora {
namespace {

using testing::lightShare;
using testing::pixelsOf;

// The update dialogs over the real main window, shown but not run modally,
// so that they can be painted, tabbed through and looked at.
class UpdateDialogLookTest : public testing::WindowTest {
protected:
    struct Made {
        std::string name;
        std::function<std::unique_ptr<QDialog>(QWidget*)> make;
    };
    static std::vector<Made> dialogs() {
        return {
            {"offer",
             [](QWidget* parent) { return UpdatePanel::makeAsk(testing::offer("Faster quiz."), false, parent); }},
            {"up to date", [](QWidget* parent) { return UpdatePanel::makeAsk(testing::upToDate(), false, parent); }},
            {"plain",
             [](QWidget* parent) {
                 return UpdatePanel::makePlain("Update", "The download did not finish.", false, parent);
             }},
        };
    }

    static void showActive(QDialog& dialog) {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(testing::runUntil([&dialog] { return dialog.isActiveWindow(); }, 5000));
        testing::settle();
    }
    static QColor at(const QImage& image, const QDialog& dialog, const QWidget& widget, QPoint point) {
        const QPoint inDialog = widget.mapTo(&dialog, point);
        const double ratio = image.devicePixelRatio();
        return image.pixelColor(static_cast<int>(inDialog.x() * ratio), static_cast<int>(inDialog.y() * ratio));
    }
    // The contrast ratio of two colours, from 1 (the same) to 21 (black and white).
    static double contrast(const QColor& a, const QColor& b) {
        auto luminance = [](const QColor& colour) {
            auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
            return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
        };
        const double first = luminance(a);
        const double second = luminance(b);
        return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
    }
    // The most any of the first pixels inside the widget's side, inward from
    // the middle of that side, stands out from the colour.
    static double edgeContrast(const QImage& image, const QDialog& dialog, const QWidget& widget, Qt::Edge side,
                               const QColor& against) {
        constexpr int depth = 4;
        double most = 1;
        for (int step = 0; step < depth; ++step) {
            QPoint point;
            switch (side) {
                case Qt::LeftEdge: point = {step, widget.height() / 2}; break;
                case Qt::RightEdge: point = {widget.width() - 1 - step, widget.height() / 2}; break;
                case Qt::TopEdge: point = {widget.width() / 2, step}; break;
                case Qt::BottomEdge: point = {widget.width() / 2, widget.height() - 1 - step}; break;
            }
            most = std::max(most, contrast(at(image, dialog, widget, point), against));
        }
        return most;
    }
    static QRect ringAround(const QDialog& dialog, const QWidget& widget) {
        const int outside = static_cast<int>(FocusRingView::width);
        return QRect(widget.mapTo(&dialog, QPoint(0, 0)), widget.size()).adjusted(-outside, -outside, outside, outside);
    }
};

TEST_F(UpdateDialogLookTest, EachDialogIsPaintedInTheWindowsHighContrastColours) {
    window->perform(Command::highContrast);
    testing::settle();
    const Palette& p = Palette::highContrast();
    ASSERT_EQ(window->palette(), p);
    for (const Made& each : dialogs()) {
        SCOPED_TRACE(each.name);
        const auto dialog = each.make(window.get());
        showActive(*dialog);
        const QImage image = dialog->grab().toImage();
        const auto& message = *dialog->findChild<QLabel*>("message");
        const auto& box = *dialog->findChild<TabbingTextView*>();
        const auto& button = *dialog->findChild<QPushButton*>();
        EXPECT_EQ(at(image, *dialog, *dialog, {1, 1}), p.bg);
        EXPECT_EQ(at(image, *dialog, *dialog, {dialog->width() - 2, dialog->height() - 2}), p.bg);
        EXPECT_EQ(at(image, *dialog, *box.viewport(), {box.viewport()->width() - 4, box.viewport()->height() - 4}),
                  p.panel);
        // The style shades a button's face a little, never to the light default.
        EXPECT_LT(at(image, *dialog, button, {button.width() / 2, 4}).lightness(), 48);
        EXPECT_GT(pixelsOf(image, *dialog, message, p.text), 20);
        EXPECT_GT(pixelsOf(image, *dialog, *box.viewport(), p.text), 20);
        EXPECT_GT(pixelsOf(image, *dialog, button, p.text), 5);
        // White high-contrast text on black covers a small part; the light
        // default look covers nearly all of it.
        EXPECT_LT(lightShare(image), 0.25);
    }
}

// A button's edge stands out from the black around it on every side, by the
// contrast a control's outline needs (3 to 1), whether or not it is the
// default button.
TEST_F(UpdateDialogLookTest, ButtonsShowTheirEdgesInHighContrast) {
    window->perform(Command::highContrast);
    testing::settle();
    const Palette& p = Palette::highContrast();
    for (const Made& each : dialogs()) {
        const auto dialog = each.make(window.get());
        showActive(*dialog);
        const QImage image = dialog->grab().toImage();
        for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
            for (const Qt::Edge side : {Qt::LeftEdge, Qt::RightEdge, Qt::TopEdge, Qt::BottomEdge}) {
                SCOPED_TRACE(each.name + ", " + button->text().toStdString() + ", side " + std::to_string(side));
                EXPECT_GE(edgeContrast(image, *dialog, *button, side, p.bg), 3.0);
            }
        }
    }
}

TEST_F(UpdateDialogLookTest, TextsAndButtonsTakeTheWindowsBodySizeAtEachTextSize) {
    for (int level = 0; level < static_cast<int>(Theme::multipliers.size()); ++level) {
        settings->textSize = level;
        window->applyTheme();
        const int body = window->currentTheme().body().pixelSize();
        ASSERT_EQ(body, Theme(level, false, window->currentTheme().desktopScale).body().pixelSize());
        for (const Made& each : dialogs()) {
            SCOPED_TRACE(each.name + " at level " + std::to_string(level));
            const auto dialog = each.make(window.get());
            const auto* message = dialog->findChild<QLabel*>("message");
            EXPECT_EQ(message->font().pixelSize(), body);
            EXPECT_TRUE(message->font().bold());
            EXPECT_EQ(dialog->findChild<TabbingTextView*>()->font().pixelSize(), body);
            for (const QPushButton* button : dialog->findChildren<QPushButton*>())
                EXPECT_EQ(button->font().pixelSize(), body) << button->text().toStdString();
        }
    }
}

TEST_F(UpdateDialogLookTest, TheFocusRingSurroundsTheFocusedControlAndMovesWithTab) {
    const Palette& p = Palette::normal();
    for (const Made& each : dialogs()) {
        SCOPED_TRACE(each.name);
        const auto dialog = each.make(window.get());
        showActive(*dialog);
        const FocusRingView* ring = dialogFocusRing(*dialog);
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->colour(), p.accent);
        std::vector<QWidget*> order{dialog->findChild<TabbingTextView*>()};
        QPushButton* defaultButton = nullptr;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->isDefault()) defaultButton = button;
        order.push_back(defaultButton);
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button != defaultButton) order.push_back(button);
        order.push_back(order.front());
        for (QWidget* expected : order) {
            ASSERT_TRUE(testing::runUntil([&] { return QApplication::focusWidget() == expected; }, 3000));
            testing::settle();
            EXPECT_TRUE(ring->isVisible());
            const QRect around = ringAround(*dialog, *expected);
            EXPECT_EQ(ring->geometry(), around);
            const QImage image = dialog->grab().toImage();
            const double ratio = image.devicePixelRatio();
            for (const QPoint corner : {around.topLeft() + QPoint(1, 1), around.bottomRight() - QPoint(1, 1)})
                EXPECT_EQ(image.pixelColor(static_cast<int>(corner.x() * ratio), static_cast<int>(corner.y() * ratio)),
                          p.accent);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
    }
}

TEST_F(UpdateDialogLookTest, ADialogWithoutTheWindowTakesTheLookOfAGivenTheme) {
    const Theme theme(3, true);
    QDialog dialog;
    dressDialog(dialog, theme);
    auto* layout = new QHBoxLayout(&dialog);
    auto* label = new QLabel("Vantora could not start.", &dialog);
    auto* first = new QPushButton("OK", &dialog);
    auto* second = new QPushButton("Quit", &dialog);
    for (QWidget* each : std::initializer_list<QWidget*>{label, first, second}) layout->addWidget(each);
    first->setFocus();
    showActive(dialog);
    const QImage image = dialog.grab().toImage();
    EXPECT_EQ(at(image, dialog, dialog, {1, 1}), theme.palette.bg);
    EXPECT_GT(pixelsOf(image, dialog, *label, theme.palette.text), 20);
    EXPECT_EQ(label->font().pixelSize(), theme.body().pixelSize());
    EXPECT_EQ(dialogFocusRing(dialog)->geometry(), ringAround(dialog, *first));
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(testing::runUntil([&] { return QApplication::focusWidget() == second; }, 3000));
    EXPECT_EQ(dialogFocusRing(dialog)->geometry(), ringAround(dialog, *second));
}

}  // namespace
}  // namespace vantora
