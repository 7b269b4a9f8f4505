#include "WindowFixture.h"
#include "window/CardTextView.h"
#include "window/ListModel.h"
#include "window/ListTable.h"
#include "window/PanelView.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace vantora {
namespace {

using MainWindowTest = testing::WindowTest;

TEST_F(MainWindowTest, StartsOnTheMainMenuWithTheListFocused) {
    EXPECT_EQ(lastSpoken(), "Vantora. Main menu. Browse by region. 1 of 8.");
    EXPECT_EQ(window->focusWidget(), &window->listScroll());
    EXPECT_EQ(window->focusRingTarget(), "list");
    EXPECT_EQ(window->windowTitle(), "Vantora. Main menu");
    EXPECT_EQ(window->listModel().rowCount(), 8);
    EXPECT_EQ(window->listModel().index(0, 0).data().toString(), "Browse by region");
}

TEST_F(MainWindowTest, TheFilterLineCountsTheMatches) {
    navigator->openFromMain(Screen::allStates);
    const QLabel& filter = window->footerFilter();
    EXPECT_FALSE(filter.isVisibleTo(window.get()));
    type("rho");
    EXPECT_EQ(filter.text(), "Filter: rho, 1 match");
    EXPECT_TRUE(filter.isVisibleTo(window.get()));
    press(Key::Kind::escape);
    type("new");
    EXPECT_EQ(filter.text(), "Filter: new, 4 matches");
    press(Key::Kind::escape);
    type("xq");
    EXPECT_EQ(window->listModel().rowCount(), 0);
    const auto empty = window->findChildren<QLabel*>();
    const bool saysNoMatches = std::any_of(empty.begin(), empty.end(), [this](const QLabel* label) {
        return label->isVisibleTo(window.get()) && label->text() == "No matches for xq";
    });
    EXPECT_TRUE(saysNoMatches);
}

TEST_F(MainWindowTest, KeysInTheListReachTheNavigator) {
    navigator->openFromMain(Screen::allStates);
    ListTable& list = window->listScroll();
    const std::size_t before = spokenCount();
    QTest::keyClick(&list, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(navigator->menu->filterText(), "");
    EXPECT_EQ(spokenCount(), before);

    QTest::keyClicks(&list, "rho");
    EXPECT_EQ(navigator->menu->filterText(), "rho");
    EXPECT_EQ(window->listModel().rowCount(), 1);
    QTest::keyClick(&list, Qt::Key_Period, Qt::ControlModifier);
    EXPECT_EQ(navigator->menu->filterText(), "");
    EXPECT_EQ(navigator->screen, Screen::allStates);
    QTest::keyClick(&list, Qt::Key_Period, Qt::ControlModifier);
    EXPECT_EQ(navigator->screen, Screen::main);
}

// What a screen reader meets of the list: a table whose children are the
// rows' cells, kept in step with the rows, each opening its own row when
// pressed.
TEST_F(MainWindowTest, AScreenReaderMeetsTheRowsAsCellsThatOpenWhenPressed) {
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&window->listScroll());
    ASSERT_TRUE(table && table->tableInterface());
    EXPECT_EQ(table->role(), QAccessible::Table);
    EXPECT_EQ(table->tableInterface()->rowCount(), 8);
    EXPECT_EQ(table->tableInterface()->columnCount(), 1);
    ASSERT_EQ(table->childCount(), 8);
    QAccessibleInterface* second = table->child(1);
    EXPECT_EQ(second->role(), QAccessible::Cell);
    EXPECT_EQ(second->text(QAccessible::Name), "All states and territories");
    EXPECT_EQ(table->indexOfChild(second), 1);
    EXPECT_EQ(table->tableInterface()->cellAt(1, 0), second);
    EXPECT_FALSE(second->state().focused);
    EXPECT_TRUE(table->child(0)->state().focused);
    ASSERT_TRUE(second->actionInterface());
    EXPECT_EQ(second->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    testing::settle();
    EXPECT_EQ(navigator->screen, Screen::allStates);

    // The cells met before a filter are not taken for the rows after it.
    EXPECT_EQ(table->child(0)->text(QAccessible::Name), "Alabama");
    type("tex");
    ASSERT_EQ(table->childCount(), 1);
    QAccessibleInterface* texas = table->child(0);
    EXPECT_EQ(texas->text(QAccessible::Name), "Texas");
    EXPECT_TRUE(texas->state().focused && texas->state().selected);
    EXPECT_EQ(table->child(1), nullptr);
    texas->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    testing::settle();
    EXPECT_EQ(navigator->screen, Screen::state);
}

TEST_F(MainWindowTest, ADoubleClickOpensOneScreen) {
    ListTable& list = window->listScroll();
    const QPoint onSecondRow = list.visualRect(window->listModel().index(1, 0)).center();
    // As the X server delivers it: a click, then a press that Qt makes a double click.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, onSecondRow);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, onSecondRow);
    testing::settle();
    EXPECT_EQ(navigator->screen, Screen::allStates);
    EXPECT_EQ(navigator->historyDepth(), 1);
}

// Presses as the X server delivers them, with their own times: Qt makes the
// second press of a double click a double-click event, and a third one a
// plain press again.
TEST_F(MainWindowTest, OnlyASinglePrimaryClickOpensARow) {
    struct Press {
        QEvent::Type type;
        Qt::MouseButton button;
        quint64 after;  // milliseconds after the gesture's first press
    };
    constexpr auto press = QEvent::MouseButtonPress;
    constexpr auto twice = QEvent::MouseButtonDblClick;
    struct Case {
        const char* gesture;
        std::vector<Press> presses;
        int opened;
    };
    const Case cases[] = {
        {"single click", {{press, Qt::LeftButton, 0}}, 1},
        {"double click", {{press, Qt::LeftButton, 0}, {twice, Qt::LeftButton, 100}}, 1},
        {"triple click", {{press, Qt::LeftButton, 0}, {twice, Qt::LeftButton, 100}, {press, Qt::LeftButton, 200}}, 1},
        {"right click", {{press, Qt::RightButton, 0}}, 0},
        {"middle click", {{press, Qt::MiddleButton, 0}}, 0},
        {"right then left", {{press, Qt::RightButton, 0}, {press, Qt::LeftButton, 100}}, 1},
        {"two slow clicks", {{press, Qt::LeftButton, 0}, {press, Qt::LeftButton, 5000}}, 2},
    };
    QWidget& viewport = *window->listScroll().viewport();
    quint64 clock = 1'000'000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gesture);
        navigator->openFromMain(Screen::main);
        testing::settle();
        ASSERT_EQ(navigator->screen, Screen::main);
        const int depth = navigator->historyDepth();
        clock += 60'000;
        for (const Press& p : c.presses) {
            // The second row of whatever screen is showing: All states on the
            // main menu, Alaska in the list of all states.
            const QPoint at = window->listScroll().visualRect(window->listModel().index(1, 0)).center();
            for (const auto type : {p.type, QEvent::MouseButtonRelease}) {
                QMouseEvent event(type, at, viewport.mapToGlobal(at), p.button,
                                  type == QEvent::MouseButtonRelease ? Qt::NoButton : p.button, Qt::NoModifier);
                event.setTimestamp(clock + p.after);
                QApplication::sendEvent(&viewport, &event);
            }
            testing::settle();
        }
        EXPECT_EQ(navigator->historyDepth() - depth, c.opened);
    }
}

TEST_F(MainWindowTest, TheCardIsEnteredAndLeftWithTheRingFollowing) {
    const std::size_t before = spokenCount();
    window->perform(Command::readCard);
    EXPECT_EQ(lastSpoken(), "Nothing on the card yet. Choose a row that reads something out.");
    EXPECT_EQ(spokenCount(), before + 1);
    EXPECT_EQ(window->focusRingTarget(), "list");

    openTexas();
    navigator->handle(Key::of(Key::Kind::enter));  // the overview, read onto the card
    testing::settle();
    ASSERT_FALSE(navigator->shownText.empty());
    for (const auto leave : {Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Backtab}) {
        window->perform(Command::readCard);
        ASSERT_TRUE(testing::runUntil([this] { return window->focusRingTarget() == "card"; }));
        EXPECT_EQ(window->focusWidget(), &window->card());
        EXPECT_EQ(lastSpoken(), navigator->shownText);
        QTest::keyClick(&window->card(), leave);
        EXPECT_TRUE(testing::runUntil([this] { return window->focusRingTarget() == "list"; })) << leave;
        EXPECT_EQ(window->focusWidget(), &window->listScroll());
    }
    QTest::keyClick(&window->listScroll(), Qt::Key_Tab);
    EXPECT_TRUE(testing::runUntil([this] { return window->focusRingTarget() == "card"; }));
    window->perform(Command::readCard);
    EXPECT_TRUE(lastSpoken().starts_with("Back to the list. ")) << lastSpoken();
    EXPECT_TRUE(testing::runUntil([this] { return window->focusRingTarget() == "list"; }));
}

TEST_F(MainWindowTest, FindFilterSpeaksWhatIsTyped) {
    navigator->openFromMain(Screen::allStates);
    window->perform(Command::findFilter);
    EXPECT_TRUE(lastSpoken().starts_with("Type to narrow the list. Alabama.")) << lastSpoken();
    type("tex");
    window->perform(Command::findFilter);
    EXPECT_TRUE(lastSpoken().starts_with("Filter: T E X. Texas.")) << lastSpoken();
}

// A move between entries changes only the panel's texts: its labels stay, so
// none is shown anew (which would ask the display server where the mouse is).
TEST_F(MainWindowTest, TheInformationPanelFollowsTheRowWithTheSameLabels) {
    const auto capital = [this]() -> QLabel* {
        for (QLabel* label : window->infoBox().findChildren<QLabel*>())
            if (label->objectName() == "value" && label->accessibleName() == "Capital") return label;
        return nullptr;
    };
    const auto expected = [this] {
        for (const PanelRow& row : navigator->panelRows())
            if (row.label == "Capital") return QString::fromStdString(row.value);
        return QString();
    };
    navigator->openFromMain(Screen::allStates);
    type("tex");
    press(Key::Kind::escape);
    testing::settle();
    QLabel* before = capital();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->text(), "Austin");
    press(Key::Kind::up);  // Tennessee: a state, as Texas is
    EXPECT_EQ(capital(), before);
    EXPECT_EQ(before->text(), expected());
    EXPECT_NE(before->text(), "Austin");
    EXPECT_TRUE(before->isVisibleTo(window.get()));

    window->perform(Command::highContrast);
    testing::settle();
    ASSERT_NE(capital(), nullptr);
    EXPECT_EQ(capital()->text(), expected());
    EXPECT_EQ(capital()->palette().color(QPalette::WindowText), window->currentTheme().palette.text);
}

TEST_F(MainWindowTest, RelabelledRowsKeepTheScrollPosition) {
    navigator->openFromMain(Screen::allStates);
    for (int step = 0; step < 40; ++step) navigator->handle(Key::of(Key::Kind::down));
    testing::settle();
    const int scrolled = window->listScroll().verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    QSignalSpy resets(&window->listModel(), &QAbstractItemModel::modelReset);
    window->rowsRelabelled();
    testing::settle();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(window->listScroll().verticalScrollBar()->value(), scrolled);
}

TEST_F(MainWindowTest, CopyPutsTheRowOnTheClipboardAndNothingLeavesItAlone) {
    QClipboard& clipboard = *QGuiApplication::clipboard();
    clipboard.setText("kept");
    QTest::keyClick(&window->listScroll(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard.text(), "Browse by region");
    EXPECT_EQ(lastSpoken(), "Copied.");

    navigator->openFromMain(Screen::allStates);
    type("xq");
    clipboard.setText("kept");
    const std::size_t before = spokenCount();
    window->listCopy();
    EXPECT_EQ(clipboard.text(), "kept");
    EXPECT_EQ(spokenCount(), before);
}

TEST_F(MainWindowTest, TheStatusLineShowsEveryLineAndHidesWhenEmpty) {
    const auto labels = window->findChildren<QLabel*>();
    const auto status = std::find_if(labels.begin(), labels.end(),
                                     [](const QLabel* label) { return label->accessibleName() == "Status"; });
    ASSERT_NE(status, labels.end());
    EXPECT_EQ((*status)->text(), "Vantora. Main menu. Browse by region. 1 of 8.");
    EXPECT_TRUE((*status)->isVisibleTo(window.get()));
    window->speak(Line{.text = "", .channel = Line::Channel::event});
    EXPECT_FALSE((*status)->isVisibleTo(window.get()));
}

TEST_F(MainWindowTest, ClosingTheWindowAsksToQuit) {
    window->close();
    EXPECT_EQ(quitRequests, 1);
    EXPECT_TRUE(window->isVisible());
}

}  // namespace
}  // namespace vantora
