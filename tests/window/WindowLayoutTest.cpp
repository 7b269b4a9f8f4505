#include "WindowFixture.h"
#include "window/CardTextView.h"
#include "window/ListModel.h"
#include "window/ListTable.h"
#include "window/PanelView.h"
#include "window/WrappingLabel.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>

#include <cmath>

namespace vantora {
namespace {

class WindowLayoutTest : public testing::WindowTest {
protected:
    void setTextSize(int size) {
        settings->textSize = size;
        window->applyTheme();
        testing::settle();
    }
    QWidget& root() const { return *window->centralWidget(); }
    // Lays the content out at a size of its own, below the window's minimum.
    void layoutAt(int width, int height) {
        root().resize(width, height);
        window->layoutAll();
    }
    double gutter() const { return window->listScroll().parentWidget()->x(); }
    std::vector<QLabel*> infoFields() const {
        const auto found = window->infoBox().findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        return {found.begin(), found.end()};
    }
};

TEST_F(WindowLayoutTest, EveryTextSizeShowsWholeRowsFromTheTopWithTheWholeHint) {
    navigator->openFromMain(Screen::allStates);
    navigator->shownText = "A short line read onto the card.";
    window->refreshTexts();
    for (int size = 0; size <= 3; ++size) {
        SCOPED_TRACE(size);
        setTextSize(size);
        ASSERT_EQ(root().size(), QSize(MainWindow::defaultWidth, MainWindow::defaultHeight));
        const ListTable& list = window->listScroll();
        const double rows = static_cast<double>(list.height()) / window->rowHeight();
        EXPECT_NEAR(rows, std::round(rows), 0.01);
        EXPECT_GE(rows, 1);
        EXPECT_LE(list.geometry().bottom(), window->cardBox().geometry().top());
        EXPECT_EQ(list.visualRect(window->listModel().index(0, 0)).top(), 0);
        EXPECT_EQ(list.verticalScrollBar()->value(), 0);
        EXPECT_LE(list.horizontalHeader()->length(), list.viewport()->width());

        const QLabel& hint = window->footerHint();
        const QRectF needed = QFontMetricsF(hint.font()).boundingRect(QRectF(0, 0, hint.width(), 1e6),
                                                                      Qt::TextWordWrap, hint.text());
        EXPECT_LE(std::ceil(needed.height()), hint.height() + 1);
    }
}

// The window's layout rules worked by hand for the default window at Medium,
// from the fonts' line heights: the fonts are sized in the pixels of the
// window's geometry, so the list shows the rows these rules give.
TEST_F(WindowLayoutTest, TheDefaultWindowAtMediumShowsTheRowsOfTheLayoutRules) {
    navigator->openFromMain(Screen::allStates);
    setTextSize(1);
    ASSERT_EQ(root().size(), QSize(MainWindow::defaultWidth, MainWindow::defaultHeight));
    const Theme& theme = window->currentTheme();
    const double g = MainWindow::defaultWidth / 60.0, h = g / 2;
    const double Ls = Theme::lineHeight(theme.small()), Lh = Theme::lineHeight(theme.heading()),
                 Lb = Theme::lineHeight(theme.body());
    const double header = g + Ls + Lh;
    const double footer = g + 2 * Ls + Ls;  // the key hint fits on one line
    const double panel = MainWindow::defaultHeight - header - footer - 2 * g;
    const double top = h + Lh + g / 4 + 1 + g / 4;  // a one-line title and the rule
    const double rowHeight = std::round(h + Lb);
    const int rows = static_cast<int>(std::floor((panel - top - h) / rowHeight));
    EXPECT_EQ(window->rowHeight(), rowHeight);
    EXPECT_EQ(window->listScroll().height(), rows * window->rowHeight());
    // At 96 dots per inch the body's 16 pixels give about fifteen rows.
    EXPECT_GE(rows, 14);
}

// Every answer of a quiz question is in view at every text size.
TEST_F(WindowLayoutTest, AQuizQuestionShowsAllItsAnswers) {
    navigator->openFromMain(Screen::quizMenu);
    press(Key::Kind::enter);
    ASSERT_EQ(navigator->screen, Screen::question);
    const int answers = window->listModel().rowCount();
    ASSERT_EQ(answers, 4);
    for (int size = 0; size <= 3; ++size) {
        SCOPED_TRACE(size);
        setTextSize(size);
        EXPECT_GE(window->listScroll().height() / window->rowHeight(), answers);
    }
}

// The key hint gets at most two lines; in a window too narrow for them it
// ends with an ellipsis instead of being clipped.
TEST_F(WindowLayoutTest, AKeyHintThatDoesNotFitEndsWithAnEllipsis) {
    const auto& hint = dynamic_cast<const WrappingLabel&>(window->footerHint());
    EXPECT_EQ(hint.shownLines(), QStringList{hint.text()});
    layoutAt(180, 620);
    const QStringList lines = hint.shownLines();
    ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
}

TEST_F(WindowLayoutTest, ALongCardLeavesTheListThreeRows) {
    navigator->openFromMain(Screen::allStates);
    std::string longText;
    for (int line = 0; line < 80; ++line) longText += "A long overview that goes on and on, line after line. ";
    navigator->shownText = longText;
    for (int size = 0; size <= 3; ++size) {
        SCOPED_TRACE(size);
        setTextSize(size);
        EXPECT_GE(window->listScroll().height(), 3 * window->rowHeight());
        EXPECT_TRUE(window->card().isVisible());
        EXPECT_GT(window->cardBox().height(), 0);
    }
}

TEST_F(WindowLayoutTest, TheGutterFollowsTheWidthAndThePanelHasAFloor) {
    layoutAt(600, 620);
    EXPECT_EQ(gutter(), 12);
    layoutAt(1200, 620);
    EXPECT_EQ(gutter(), 20);
    layoutAt(900, 100);
    EXPECT_EQ(window->listScroll().parentWidget()->height(), 40);
    EXPECT_EQ(window->infoBox().height(), 40);
}

TEST_F(WindowLayoutTest, InformationPairsAreHiddenWhole) {
    openTexas();
    const auto fields = infoFields();
    ASSERT_GE(fields.size(), 9u);
    std::vector<int> shownAt;
    for (const int height : {620, 430, 380}) {
        layoutAt(900, height);
        int shown = 0;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const QLabel& field = *fields[i];
            if (field.objectName() == "label") {
                ASSERT_LT(i + 1, fields.size());
                EXPECT_EQ(field.isVisibleTo(window.get()), fields[i + 1]->isVisibleTo(window.get())) << height;
            }
            if (field.isVisibleTo(window.get())) {
                ++shown;
                EXPECT_LE(field.geometry().bottom(), window->infoBox().height()) << height;
            }
        }
        EXPECT_TRUE(fields[0]->isVisibleTo(window.get())) << height;
        shownAt.push_back(shown);
    }
    EXPECT_EQ(shownAt[0], static_cast<int>(fields.size()));
    EXPECT_LT(shownAt[2], shownAt[0]);
}

}  // namespace
}  // namespace vantora
