#pragma once

#include "base/LatestFileWriter.h"

#include <QObject>
#include <QRect>
#include <QTimer>

#include <optional>
#include <string>

namespace vantora {

// Remembers the window's content frame across runs in a file of the support
// folder: gives the frame to start with, and saves the frame a short while
// after the window last moved or changed size (and when it goes, if a save is
// still due). Writes happen on a thread of their own, atomically. Without a
// path (no support folder) nothing is read or written.
class WindowFrameKeeper : public QObject {
public:
    explicit WindowFrameKeeper(std::string path);
    ~WindowFrameKeeper() override;

    // The saved frame when it is still usable on a screen, else the default
    // frame centred on the main screen.
    QRect startFrame();
    void frameChanged(const QRect& frame);

private:
    void save();

    const std::string path;
    LatestFileWriter writer;
    QTimer quietPeriod;
    std::optional<QRect> unsaved;
    // A Wayland compositor places windows itself and tells no program where:
    // there the position saved stays the one the window started with.
    const bool positionsKnown;
    QPoint startPosition;
};

}  // namespace vantora
