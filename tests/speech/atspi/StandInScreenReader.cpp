// A program that registers on the accessibility bus under a screen reader's
// name (the first argument), as a running screen reader does, and waits.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication application(argc, argv);
    QApplication::setApplicationName(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("orca"));
    QWidget window;
    window.show();
    return QApplication::exec();
}
