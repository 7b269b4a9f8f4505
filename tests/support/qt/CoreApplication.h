#pragma once

#include <QCoreApplication>

namespace vantora::testing {

// The one application object of a test program that needs Qt's event loop
// but no display.
inline QCoreApplication& coreApplication() {
    static int argc = 1;
    static char name[] = "vantora_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

}  // namespace vantora::testing
