#include "WindowFixture.h"
#include "window/CardTextView.h"
#include "window/FocusRingView.h"
#include "window/ListModel.h"
#include "window/ListTable.h"
#include "window/PanelView.h"

namespace vantora {
namespace {

class WindowPaintingTest : public testing::WindowTest {
protected:
    QRect selectedRow() const {
        return window->listScroll().visualRect(window->listModel().index(navigator->menu->index(), 0));
    }
    QColor inRow(const QImage& image, QPoint point) const {
        return colourAt(image, *window->listScroll().viewport(), point);
    }
    // The colours along the selected row's outline, top edge.
    std::set<QRgb> outlineTop(const QImage& image, int inset) const {
        const QRect row = selectedRow();
        std::set<QRgb> seen;
        for (int x = row.left() + 8; x < row.left() + 60; ++x)
            seen.insert(inRow(image, {x, row.top() + inset}).rgb());
        return seen;
    }
};

TEST_F(WindowPaintingTest, TheSelectedRowIsFilledAndOutlinedByFocus) {
    const Palette& p = window->palette();
    const QRect row = selectedRow();
    QImage image = picture();
    EXPECT_EQ(inRow(image, {row.right() - 20, row.center().y()}), p.selectedBg);
    EXPECT_EQ(inRow(image, {row.left(), row.center().y()}), p.panel);
    // With the focus: a solid outline two pixels wide just inside the box.
    EXPECT_EQ(outlineTop(image, 1), std::set<QRgb>{p.text.rgb()});
    EXPECT_EQ(outlineTop(image, 2), std::set<QRgb>{p.text.rgb()});
    EXPECT_EQ(outlineTop(image, 3), std::set<QRgb>{p.selectedBg.rgb()});

    openTexas();
    navigator->handle(Key::of(Key::Kind::enter));
    window->perform(Command::readCard);
    ASSERT_TRUE(testing::runUntil([this] { return window->focusRingTarget() == "card"; }));
    testing::settle();
    image = picture();
    // Without it: dashed, one pixel wide.
    EXPECT_EQ(outlineTop(image, 1), std::set<QRgb>{p.selectedBg.rgb()});
    EXPECT_EQ(outlineTop(image, 2), (std::set<QRgb>{p.text.rgb(), p.selectedBg.rgb()}));
    EXPECT_EQ(outlineTop(image, 3), std::set<QRgb>{p.selectedBg.rgb()});
}

TEST_F(WindowPaintingTest, PagePanelsAndRingHaveTheirColoursAndContrastChangesOnlyThose) {
    const auto check = [this](const Palette& p) {
        const QImage image = picture();
        const ListTable& list = window->listScroll();
        const QWidget& listPanel = *list.parentWidget();
        EXPECT_EQ(colourAt(image, *window->centralWidget(), {listPanel.x() - 3, listPanel.y() + 40}), p.bg);
        EXPECT_EQ(colourAt(image, listPanel, {0, 40}), p.panelEdge);
        EXPECT_EQ(colourAt(image, listPanel, {3, listPanel.height() - 3}), p.panel);
        EXPECT_EQ(colourAt(image, window->infoBox(), {window->infoBox().width() - 3, window->infoBox().height() - 3}), p.panel);
        EXPECT_EQ(colourAt(image, listPanel, {list.x() - 4, list.y() + 20}), p.accent);
        EXPECT_EQ(colourAt(image, listPanel, {list.x() - 2, list.y() + 20}), p.accent);
        EXPECT_EQ(colourAt(image, listPanel, {list.x() - 1, list.y() + 20}), p.panel);
    };
    check(Palette::normal());
    const QRect listFrame = window->listScroll().geometry();
    const QRect infoFrame = window->infoBox().geometry();
    const int rowHeight = window->rowHeight();
    window->perform(Command::highContrast);
    testing::settle();
    EXPECT_EQ(window->palette(), Palette::highContrast());
    check(Palette::highContrast());
    EXPECT_EQ(window->listScroll().geometry(), listFrame);
    EXPECT_EQ(window->infoBox().geometry(), infoFrame);
    EXPECT_EQ(window->rowHeight(), rowHeight);
}

}  // namespace
}  // namespace vantora
