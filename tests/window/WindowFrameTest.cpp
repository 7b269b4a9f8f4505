#include "WindowFixture.h"

#include "base/Paths.h"
#include "window/WindowFrameFile.h"

#include <QGuiApplication>
#include <QScreen>

namespace vantora {
namespace {

// The window as the program makes it, on the test's screen, with the support
// folder in the fixture's scratch folder.
class WindowFrameTest : public testing::WindowTest {
protected:
    void reopen() {
        window.reset();
        window = std::make_unique<MainWindow>(*navigator, *speaker, *sounds, *settings);
        window->show();
        testing::runUntil([this] { return window->isVisible(); });
        testing::settle();
    }
    std::optional<QRect> saved() const { return WindowFrameFile::read(Paths::windowFrameFile()); }
    QRect screenArea() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    QRect centred() const {
        QRect frame(0, 0, MainWindow::defaultWidth, MainWindow::defaultHeight);
        frame.moveCenter(screenArea().center());
        return frame;
    }
};

TEST_F(WindowFrameTest, TheLastFrameIsSavedWhenTheWindowGoesAndUsedAtTheNextStart) {
    ASSERT_GE(screenArea().width(), 1100);
    ASSERT_GE(screenArea().height(), 800);
    EXPECT_EQ(window->minimumSize(), QSize(MainWindow::minimumWidth, MainWindow::minimumHeight));
    const QRect moved(130, 70, 960, 700);
    window->setGeometry(moved);
    ASSERT_TRUE(testing::runUntil([this, moved] { return window->geometry() == moved; }));
    window.reset();
    EXPECT_EQ(saved(), moved);

    reopen();
    EXPECT_EQ(window->geometry(), moved);
}

TEST_F(WindowFrameTest, AFrameIsSavedAfterAQuietMomentWhileTheWindowStaysOpen) {
    const QRect moved(60, 40, 800, 560);
    window->setGeometry(moved);
    EXPECT_TRUE(testing::runUntil([this, moved] { return saved() == moved; }, 10000));
}

TEST_F(WindowFrameTest, ADamagedOrOffScreenFrameIsIgnored) {
    const std::string offScreen = WindowFrameFile::format(QRect(9000, 9000, 900, 620));
    const std::string tooSmall = WindowFrameFile::format(QRect(10, 10, 300, 200));
    for (const std::string& contents : {std::string("{\"x\": 10, \"y\""), std::string(5000, '['), offScreen, tooSmall}) {
        window.reset();
        scratch.write("window_frame.json", contents);
        reopen();
        EXPECT_EQ(window->geometry(), centred()) << contents.substr(0, 40);
    }
}

}  // namespace
}  // namespace vantora
