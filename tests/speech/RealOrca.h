#pragma once

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vantora::testing {

// Orca itself, headless, speaking through whatever speech-dispatcher
// SPEECHD_ADDRESS names, with preferences of its own in a scratch folder.
class RealOrca {
public:
    static bool installed() { return QFileInfo(QStringLiteral("/usr/bin/orca")).isExecutable(); }

    bool start() {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("/usr/bin/orca"), {QStringLiteral("--replace"), QStringLiteral("--user-prefs"),
                                                        preferences.path(), QStringLiteral("--disable"),
                                                        QStringLiteral("braille")});
        return process.waitForStarted(5000);
    }

    // Orca 43 does not end on SIGTERM, SIGINT or SIGQUIT within ten seconds
    // here; it leaves the bus at once when killed.
    void stop() {
        process.kill();
        process.waitForFinished(5000);
    }

    ~RealOrca() {
        if (process.state() != QProcess::NotRunning) stop();
    }

    QString output() { return QString::fromLocal8Bit(process.readAll()); }

private:
    QTemporaryDir preferences;
    QProcess process;
};

}  // namespace vantora::testing
