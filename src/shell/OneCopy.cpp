#include "shell/OneCopy.h"

#include "base/Identity.h"
#include "base/Paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantora {

namespace {

constexpr QByteArrayView forwardRequest = "forward\n";
constexpr QByteArrayView forwardAnswer = "ok\n";
// Between two tries at the lock or at the running copy.
constexpr int retryMilliseconds = 100;

// The user id at the other end of a connected local socket, or -1.
long peerUser(qintptr descriptor) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return -1;
    return static_cast<long>(credentials.uid);
}

void complain(const QString& text) { std::fprintf(stderr, "%s: %s\n", C::appName.data(), qPrintable(text)); }

std::string hashText(const QByteArray& bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// A private folder in /tmp named after the user and a hash of the socket
// path that does not fit, or nothing when it cannot be made private.
QString shortSocketPath(const QString& longPath) {
    const std::string folder = "/tmp/" + std::string(C::appName) + "-" + std::to_string(::geteuid()) + "-" +
                               hashText(longPath.toUtf8());
    ::mkdir(folder.c_str(), S_IRWXU);
    if (!Paths::isPrivateFolder(folder)) return {};
    return QString::fromStdString(folder) + "/one-copy.sock";
}

QString privateRuntimeFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.startsWith('/') || !Paths::isPrivateFolder(runtime.toStdString())) return {};
    return QString::fromLocal8Bit(runtime);
}

}  // namespace

OneCopy::OneCopy(Place place, QObject* parent) : OneCopy(std::move(place), Timings{}, parent) {}

OneCopy::OneCopy(Place place, Timings timings, QObject* parent)
    : QObject(parent), place(std::move(place)), timings(timings) {
    connect(&server, &QLocalServer::newConnection, this, &OneCopy::acceptConnections);
}

// The socket goes before the lock, so a copy that takes the lock next never
// has its own socket removed by this one.
OneCopy::~OneCopy() {
    server.close();
    if (lockDescriptor >= 0) ::close(lockDescriptor);
}

std::optional<OneCopy::Place> OneCopy::placeForUser() {
    QString folder = privateRuntimeFolder();
    if (folder.isEmpty() && Paths::ensureDataDir()) folder = QString::fromStdString(Paths::dataDir());
    if (folder.isEmpty()) return std::nullopt;
    const QString name = QString::fromStdString(C::bundleID()) + "." + QString::number(::geteuid());
    Place place{QDir(folder).filePath(name + ".lock"), QDir(folder).filePath(name + ".sock")};
    if (place.socket.toUtf8().size() > longestSocketPath) place.socket = shortSocketPath(place.socket);
    return place;
}

bool OneCopy::takeRelaunchedMark() {
    const std::string variable(C::relaunchedVariable);
    const char* value = std::getenv(variable.c_str());
    const bool relaunched = value != nullptr && std::string_view(value) == "1";
    ::unsetenv(variable.c_str());
    return relaunched;
}

// Without a lock file nothing can keep a second copy out; this one runs.
OneCopy::Claim OneCopy::claim(bool waitForLock, const std::function<bool()>& stop) {
    lockDescriptor = place.lock.isEmpty()
                         ? -1
                         : ::open(place.lock.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                                  S_IRUSR | S_IWUSR);
    if (lockDescriptor < 0) {
        complain("no private lock file, so a second copy cannot be kept out");
        return Claim::first;
    }
    if (takeLock(waitForLock ? timings.lockWaitMilliseconds : 0, stop)) {
        listen();
        return Claim::first;
    }
    ::close(lockDescriptor);
    lockDescriptor = -1;
    forward(stop);
    return Claim::handedOver;
}

bool OneCopy::takeLock(int waitMilliseconds, const std::function<bool()>& stop) {
    QElapsedTimer waited;
    waited.start();
    while (::flock(lockDescriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            complain("could not lock " + place.lock + ": " + QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        if (waited.elapsed() >= waitMilliseconds || stop()) return false;
        QThread::msleep(retryMilliseconds);
    }
    return true;
}

// The running copy may still be on its way to listening, or too busy to
// answer at once: it is asked again until the time is up.
bool OneCopy::forward(const std::function<bool()>& stop) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const qint64 left = timings.forwardMilliseconds - waited.elapsed();
        if (left <= 0 || stop()) return false;
        if (askRunningCopy(static_cast<int>(std::min<qint64>(left, answerMilliseconds)))) return true;
        QThread::msleep(retryMilliseconds);
    }
}

// True when a copy of this same user answered the request to come forward.
bool OneCopy::askRunningCopy(int milliseconds) {
    if (place.socket.isEmpty()) return false;
    QElapsedTimer waited;
    waited.start();
    const auto left = [&] { return static_cast<int>(std::max<qint64>(1, milliseconds - waited.elapsed())); };
    QLocalSocket socket;
    socket.connectToServer(place.socket);
    if (!socket.waitForConnected(left())) return false;
    if (peerUser(socket.socketDescriptor()) != static_cast<long>(::geteuid())) return false;
    socket.write(forwardRequest.data(), forwardRequest.size());
    if (!socket.waitForBytesWritten(left())) return false;
    QByteArray answer;
    while (answer.size() < forwardAnswer.size() && waited.elapsed() < milliseconds &&
           socket.waitForReadyRead(left())) {
        answer += socket.readAll();
    }
    return answer.startsWith(forwardAnswer.toByteArray());
}

// Only the lock holder gets here: whatever is at the path is a socket left
// by a copy that was killed.
void OneCopy::listen() {
    if (place.socket.isEmpty()) {
        complain("no private folder for the socket, so a second copy cannot bring this one forward");
        return;
    }
    QLocalServer::removeServer(place.socket);
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(place.socket)) {
        complain("could not listen on " + place.socket + ": " + server.errorString() +
                 "; a second copy cannot bring this one forward");
    }
}

void OneCopy::acceptConnections() {
    while (QLocalSocket* socket = server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that never asks is not kept waiting on forever.
        QTimer::singleShot(answerMilliseconds, socket, [socket] { socket->abort(); });
        if (peerUser(socket->socketDescriptor()) != static_cast<long>(::geteuid())) {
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
