#include "WindowFixture.h"

#include "base/Paths.h"
#include "base/Words.h"
#include "support/ShippedData.h"
#include "window/ListTable.h"

#include <QApplication>
#include <QElapsedTimer>

namespace vantora::testing {

void ensureApplication() { makeAccessibleApplication("window_test"); }

void settle() {
    for (int turn = 0; turn < 5; ++turn) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

WindowTest::WindowTest() {
    ensureApplication();
    Paths::setDataDirOverride(scratch.path());
    settings = std::make_unique<Settings>(scratch.file("settings.json"), false);
    speaker = std::make_unique<Speaker>(synth, reader, scheduler, words);
    sounds = std::make_unique<Sounds>(decoder, output, scheduler);
    navigator = std::make_unique<Navigator>(shippedData(), *settings, words);
    window = std::make_unique<MainWindow>(*navigator, *speaker, *sounds, *settings);
    window->onQuit = [this] { ++quitRequests; };
    window->resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
    window->showAndFocus();
    navigator->start();
    runUntil([this] { return window->isActiveWindow() && window->focusRingTarget() == "list"; }, 3000);
    settle();
}

WindowTest::~WindowTest() {
    window.reset();
    navigator.reset();
    Paths::setDataDirOverride("");
}

void WindowTest::type(const std::string& text) {
    for (const char c : text) navigator->handle(Key::typed(std::string(1, c)));
    settle();
}

void WindowTest::press(Key::Kind kind) {
    navigator->handle(Key::of(kind));
    settle();
}

std::string WindowTest::lastSpoken() const { return synth.handedOver.empty() ? "" : synth.handedOver.back().text; }

QImage WindowTest::picture() const { return window->grab().toImage(); }

QColor WindowTest::colourAt(const QImage& image, const QWidget& widget, QPoint point) const {
    const QPoint inWindow = widget.mapTo(window.get(), point);
    const double ratio = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(inWindow.x() * ratio), static_cast<int>(inWindow.y() * ratio));
}

void WindowTest::openTexas() {
    navigator->openFromMain(Screen::allStates);
    type("tex");
    press(Key::Kind::enter);
}

}  // namespace vantora::testing
