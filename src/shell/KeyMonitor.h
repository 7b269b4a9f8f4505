#pragma once

#include "keys/Command.h"

#include <QObject>

#include <functional>

namespace vantora {

class MainWindow;

// Sees every key press of the application before the menu bar and the
// widgets do. For the main window it reports the press (the first one ends
// the launch's quiet period) and runs the alias keys of the binding tables
// (F1, F6, Control R...) itself; the menu bar delivers the Command keys.
// Everything passes through untouched while a modal dialog is up.
class KeyMonitor : public QObject {
public:
    KeyMonitor(MainWindow& window, std::function<void()> keyPressed, std::function<void(Command)> run);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainWindow& window;
    std::function<void()> keyPressed;
    std::function<void(Command)> run;
};

}  // namespace vantora
