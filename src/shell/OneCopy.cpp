#include "shell/OneCopy.h"

#include "base/Identity.h"
#include "base/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>
#include <sys/socket.h>
#include <unistd.h>

namespace vantora {

namespace {

constexpr QByteArrayView forwardRequest = "forward\n";
constexpr QByteArrayView forwardAnswer = "ok\n";

// The user id at the other end of a connected local socket, or -1.
long peerUser(qintptr descriptor) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return -1;
    return static_cast<long>(credentials.uid);
}

bool isOwnPrivateFolder(const QString& folder) {
    const QFileInfo info(folder);
    return info.isDir() && info.ownerId() == getuid() &&
           (info.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup |
                                  QFileDevice::WriteGroup)) == 0;
}

}  // namespace

OneCopy::OneCopy(QString socketPath, QObject* parent) : QObject(parent), path(std::move(socketPath)) {
    connect(&server, &QLocalServer::newConnection, this, &OneCopy::acceptConnections);
}

QString OneCopy::socketPathForUser() {
    const QString name = QString::fromStdString(C::bundleID()) + "." + QString::number(getuid()) + ".sock";
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isOwnPrivateFolder(runtime)) return QDir(runtime).filePath(name);
    Paths::ensureDataDir();
    return QDir(QString::fromStdString(Paths::dataDir())).filePath(name);
}

OneCopy::Claim OneCopy::claim() {
    if (askRunningCopy()) return Claim::handedOver;
    listen();
    return Claim::first;
}

// True when a copy of this same user answered the request to come forward.
bool OneCopy::askRunningCopy() {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(answerMilliseconds)) return false;
    if (peerUser(socket.socketDescriptor()) != static_cast<long>(getuid())) return false;
    socket.write(forwardRequest.data(), forwardRequest.size());
    if (!socket.waitForBytesWritten(answerMilliseconds)) return false;
    QByteArray answer;
    while (answer.size() < forwardAnswer.size() && socket.waitForReadyRead(answerMilliseconds)) {
        answer += socket.readAll();
    }
    return answer.startsWith(forwardAnswer.toByteArray());
}

// Nothing answered: whatever is at the path (a killed copy's socket, or a
// copy too stuck to answer) is replaced.
void OneCopy::listen() {
    QLocalServer::removeServer(path);
    server.setSocketOptions(QLocalServer::UserAccessOption);
    server.listen(path);
}

void OneCopy::acceptConnections() {
    while (QLocalSocket* socket = server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that never asks is not kept waiting on forever.
        QTimer::singleShot(answerMilliseconds, socket, [socket] { socket->abort(); });
        if (peerUser(socket->socketDescriptor()) != static_cast<long>(getuid())) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > 64) {
                socket->abort();
                return;
            }
            if (!socket->peek(64).startsWith(forwardRequest.toByteArray())) return;
            socket->readAll();
            socket->write(forwardAnswer.data(), forwardAnswer.size());
            socket->flush();
            emit anotherCopyStarted();
        });
    }
}

}  // namespace vantora
