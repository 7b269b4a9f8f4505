// A program that registers on the accessibility bus under a screen reader's
// name (the first argument), as a running screen reader does, and waits.
// With a second argument it also takes that as its process's name, as Orca
// names its process "orca".
#include <QApplication>
#include <QWidget>

#include <sys/prctl.h>

int main(int argc, char** argv) {
    if (argc > 2) prctl(PR_SET_NAME, argv[2], 0, 0, 0);
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication application(argc, argv);
    QApplication::setApplicationName(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("orca"));
    QWidget window;
    window.show();
    return QApplication::exec();
}
