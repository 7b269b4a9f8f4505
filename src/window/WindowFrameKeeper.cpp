#include "window/WindowFrameKeeper.h"

#include "base/AtomicFile.h"
#include "window/WindowFrameFile.h"
#include "window/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <vector>

namespace vantora {
namespace {

constexpr int saveDelayMilliseconds = 500;

}  // namespace

WindowFrameKeeper::WindowFrameKeeper(std::string path)
    : path(std::move(path)),
      writer([target = this->path](std::string_view contents) { return AtomicFile::write(target, contents); }),
      positionsKnown(!QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
    if (!this->path.empty()) AtomicFile::removeLeftovers(this->path);
    quietPeriod.setSingleShot(true);
    quietPeriod.setInterval(saveDelayMilliseconds);
    connect(&quietPeriod, &QTimer::timeout, this, [this] { save(); });
}

WindowFrameKeeper::~WindowFrameKeeper() { save(); }

QRect WindowFrameKeeper::startFrame() {
    std::vector<QRect> visibleAreas;
    for (const QScreen* screen : QGuiApplication::screens()) visibleAreas.push_back(screen->availableGeometry());
    const QScreen* main = QGuiApplication::primaryScreen();
    const QRect mainVisible = main ? main->availableGeometry() : WindowPlacement::noScreen;
    const QRect frame = WindowPlacement::choose(WindowFrameFile::read(path), mainVisible, visibleAreas);
    startPosition = frame.topLeft();
    return frame;
}

void WindowFrameKeeper::frameChanged(const QRect& frame) {
    if (!frame.isValid()) return;
    unsaved = frame;
    if (!positionsKnown) unsaved->moveTopLeft(startPosition);
    quietPeriod.start();
}

void WindowFrameKeeper::save() {
    quietPeriod.stop();
    if (!unsaved || path.empty()) return;
    writer.write(WindowFrameFile::format(*unsaved));
    unsaved.reset();
}

}  // namespace vantora
