#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace vantora {

// Keeps one copy of the program running per user. The first copy listens on
// a local socket named after the bundle identifier and the user, in a folder
// only that user can reach; a later copy connects, asks the first to come
// forward and then exits. A socket left behind by a killed copy is replaced.
class OneCopy : public QObject {
    Q_OBJECT
public:
    explicit OneCopy(QString socketPath, QObject* parent = nullptr);

    // The socket path for this user: in the runtime folder when there is one,
    // otherwise in the support folder.
    static QString socketPathForUser();

    enum class Claim { first, handedOver };
    // Becomes the listening first copy, or hands over to a running one.
    Claim claim();

    // How long a later copy waits for the first copy's answer.
    static constexpr int answerMilliseconds = 3000;

signals:
    // A later copy of this user asked this one to come forward.
    void anotherCopyStarted();

private:
    bool askRunningCopy();
    void listen();
    void acceptConnections();

    QString path;
    QLocalServer server;
};

}  // namespace vantora
