#pragma once

#include <QObject>
#include <QSocketNotifier>

namespace vantora {

// Logout, shutdown and a closed terminal (SIGTERM, SIGHUP, SIGINT) end the
// program through its normal quit. The handler only writes the signal's
// number to a pipe, whichever thread it lands on; the event loop reads the
// pipe and says so. Handlers, unlike a blocked signal mask, are not passed on
// to the programs this one starts.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; once, early in the windowed start.
    static void install();
    // True once one of the signals arrived: for waits that run no event loop.
    static bool received();

    // Watches for the signals from the event loop.
    explicit QuitSignals(QObject* parent = nullptr);

signals:
    void arrived();

private:
    void drain();

    QSocketNotifier* notifier = nullptr;
};

}  // namespace vantora
