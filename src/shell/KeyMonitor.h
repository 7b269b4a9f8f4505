#pragma once

#include <QObject>

namespace vantora {

class MainWindow;

// Runs the commands of the binding tables from the keyboard anywhere in the
// application, until the menu bar delivers the Command keys itself.
class KeyMonitor : public QObject {
public:
    explicit KeyMonitor(MainWindow& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainWindow& window;
};

}  // namespace vantora
