#include "support/qt/AccessibleApplication.h"

#include <QApplication>
#include <QElapsedTimer>

namespace vantora::testing {

void makeAccessibleApplication(const char* name) {
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    static QApplication* app = [] {
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        return new QApplication(argc, argv);
    }();
    (void)app;
}

bool runUntil(const std::function<bool()>& condition, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace vantora::testing
