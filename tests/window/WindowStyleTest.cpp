#include "WindowFixture.h"
#include "window/WindowStyle.h"

#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace vantora {
namespace {

constexpr auto overflow = QStyle::SP_ToolBarHorizontalExtensionButton;

std::unique_ptr<QStyle> fusion() { return std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion"))); }

// The icon painted off-centre into a larger picture.
QImage painted(const QIcon& icon, QSize size, QIcon::Mode mode) {
    QImage image(size + QSize(10, 6), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(QPoint(7, 2), size), Qt::AlignCenter, mode);
    return image;
}

// The overflow icon is made late but must be Fusion's own in every size and
// state it can be asked for.
TEST(WindowStyleTest, TheMenuBarOverflowIconIsFusions) {
    testing::ensureApplication();
    const WindowStyle style;
    const QIcon expected = fusion()->standardIcon(overflow);
    const QIcon icon = style.standardIcon(overflow);
    ASSERT_FALSE(expected.isNull());
    EXPECT_FALSE(icon.isNull());
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        EXPECT_EQ(icon.availableSizes(mode), expected.availableSizes(mode)) << mode;
        for (const int side : {8, 16, 24, 32, 64}) {
            const QSize size(side, side);
            EXPECT_EQ(icon.actualSize(size, mode), expected.actualSize(size, mode)) << mode << " " << side;
            EXPECT_TRUE(icon.pixmap(size, mode).toImage() == expected.pixmap(size, mode).toImage())
                << mode << " " << side;
            EXPECT_TRUE(icon.pixmap(size, 2.0, mode).toImage() == expected.pixmap(size, 2.0, mode).toImage())
                << mode << " " << side << " at twice the pixels";
            EXPECT_TRUE(painted(icon, size, mode) == painted(expected, size, mode)) << mode << " " << side;
        }
    }
}

// A menu bar too narrow for its menus shows its overflow button, drawn just
// as with Fusion's icon.
TEST(WindowStyleTest, AnOverflowingMenuBarDrawsFusionsIcon) {
    testing::ensureApplication();
    WindowStyle::useForApplication();
    QWidget window;
    auto* bar = new QMenuBar(&window);
    for (int menu = 0; menu < 12; ++menu) bar->addMenu(QStringLiteral("Menu %1").arg(menu));
    bar->setGeometry(0, 0, 160, bar->sizeHint().height());
    window.resize(160, 100);
    window.show();
    auto* button = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(testing::runUntil([&] { return button->isVisible(); }));
    const QImage drawn = button->grab().toImage();
    button->setIcon(fusion()->standardIcon(overflow, nullptr, bar));
    EXPECT_TRUE(drawn == button->grab().toImage());
}

}  // namespace
}  // namespace vantora
