#include "shell/OneCopy.h"

#include "base/Identity.h"
#include "base/Paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSocketNotifier>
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
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vantora {

namespace {

constexpr std::string_view forwardRequest = "forward\n";
constexpr std::string_view forwardAnswer = "ok\n";
// Between two tries at the lock or at the running copy.
constexpr int retryMilliseconds = 100;

static_assert(OneCopy::longestSocketPath < sizeof(sockaddr_un::sun_path));

bool ofThisUser(int socket) { return LocalSocket::peerUser(socket) == static_cast<long>(::geteuid()); }

std::string socketFile(const QString& path) { return path.toLocal8Bit().toStdString(); }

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

// One connection from a later copy, until it is answered, hangs up, sends
// too much or waits too long without asking. Its descriptor is closed as
// soon as it is done with; the object itself goes on the next turn of the
// event loop, as it may be the one calling.
class OneCopy::Peer : public QObject {
public:
    Peer(LocalSocket::Descriptor connection, std::function<void()> onAsked, QObject* parent)
        : QObject(parent), socket(std::move(connection)), readable(socket.get(), QSocketNotifier::Read),
          asked(std::move(onAsked)) {
        connect(&readable, &QSocketNotifier::activated, this, &Peer::read);
        patience.setSingleShot(true);
        connect(&patience, &QTimer::timeout, this, &Peer::drop);
        patience.start(answerMilliseconds);
    }

private:
    void read() {
        if (!socket.valid()) return;
        const auto state = LocalSocket::readAvailable(socket.get(), received, longestRequest + 1);
        if (received.size() > static_cast<std::size_t>(longestRequest)) return drop();
        if (received.starts_with(forwardRequest)) {
            // The answer fits an empty socket buffer, so it never waits.
            LocalSocket::sendAll(socket.get(), forwardAnswer, LocalSocket::Clock::now());
            // Whoever is told may end this connection's owner, and with it this object.
            const auto tell = asked;
            drop();
            tell();
            return;
        }
        if (state == LocalSocket::Drained::closed) drop();
    }

    void drop() {
        readable.setEnabled(false);
        patience.stop();
        socket.reset();
        deleteLater();
    }

    LocalSocket::Descriptor socket;
    QSocketNotifier readable;
    QTimer patience;
    std::string received;
    std::function<void()> asked;
};

OneCopy::OneCopy(Place place, QObject* parent) : OneCopy(std::move(place), Timings{}, parent) {}

OneCopy::OneCopy(Place place, Timings timings, QObject* parent)
    : QObject(parent), place(std::move(place)), timings(timings) {}

// The socket goes before the lock, so a copy that takes the lock next never
// has its own socket removed by this one.
OneCopy::~OneCopy() {
    stopListening();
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
    const auto deadline = LocalSocket::Clock::now() + std::chrono::milliseconds(milliseconds);
    const LocalSocket::Descriptor socket = LocalSocket::connectTo(socketFile(place.socket), deadline);
    if (!socket.valid() || !ofThisUser(socket.get())) return false;
    if (!LocalSocket::sendAll(socket.get(), forwardRequest, deadline)) return false;
    return LocalSocket::receive(socket.get(), forwardAnswer.size(), deadline) == forwardAnswer;
}

// Only the lock holder gets here: whatever is at the path is a socket left
// by a copy that was killed.
void OneCopy::listen() {
    if (place.socket.isEmpty()) {
        complain("no private folder for the socket, so a second copy cannot bring this one forward");
        return;
    }
    const std::string path = socketFile(place.socket);
    ::unlink(path.c_str());
    auto listening = LocalSocket::listenPrivately(path);
    if (!listening) {
        complain("could not listen on " + place.socket + ": " + QString::fromStdString(listening.error()) +
                 "; a second copy cannot bring this one forward");
        return;
    }
    listener = std::move(*listening);
    listenerReady = std::make_unique<QSocketNotifier>(listener.get(), QSocketNotifier::Read);
    connect(listenerReady.get(), &QSocketNotifier::activated, this, &OneCopy::acceptConnections);
}

void OneCopy::stopListening() {
    if (!listener.valid()) return;
    listenerReady.reset();
    ::unlink(socketFile(place.socket).c_str());
    listener.reset();
}

void OneCopy::acceptConnections() {
    for (;;) {
        LocalSocket::Descriptor socket = LocalSocket::acceptWaiting(listener.get());
        if (!socket.valid()) return;
        if (!ofThisUser(socket.get())) continue;
        new Peer(std::move(socket), [this] { emit anotherCopyStarted(); }, this);
    }
}

}  // namespace vantora
