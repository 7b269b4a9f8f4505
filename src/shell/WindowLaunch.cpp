#include "shell/WindowLaunch.h"

#include "base/Identity.h"
#include "shell/AppDelegate.h"
#include "shell/QuitSignals.h"

#include <QApplication>

namespace vantora::WindowLaunch {

int run(int argc, char** argv) {
    QuitSignals::install();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(C::appName.data(), static_cast<qsizetype>(C::appName.size())));
    // Desktops match the window to its installed entry by this name.
    QApplication::setDesktopFileName(QString::fromStdString(C::bundleID()));
    // Closing the window asks to quit; the goodbye decides when the program ends.
    QApplication::setQuitOnLastWindowClosed(false);
    AppDelegate delegate;
    if (const auto status = delegate.launch()) return *status;
    const int status = QApplication::exec();
    delegate.willTerminate();
    return status;
}

}  // namespace vantora::WindowLaunch
