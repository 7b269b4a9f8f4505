#pragma once

#include "shell/LocalSocket.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace vantora {

// Keeps one copy of the program running per user. The copy that holds an
// exclusive lock on a private lock file is the running copy, for as long as
// it lives, and it alone listens on the socket beside the lock. A later
// copy cannot take the lock: it asks the running one, through the socket,
// to come forward, trying for a while, and then ends.
class OneCopy : public QObject {
    Q_OBJECT
public:
    struct Place {
        QString lock;
        QString socket;
    };

    struct Timings {
        // How long a later copy keeps trying to reach the running one.
        int forwardMilliseconds = 10000;
        // How long a copy relaunched after an update waits for the lock.
        int lockWaitMilliseconds = 15000;
    };

    // A socket path longer than this does not fit a local socket address.
    static constexpr int longestSocketPath = 107;

    explicit OneCopy(Place place, QObject* parent = nullptr);
    OneCopy(Place place, Timings timings, QObject* parent = nullptr);
    ~OneCopy() override;
    OneCopy(const OneCopy&) = delete;
    OneCopy& operator=(const OneCopy&) = delete;

    // The lock and socket for this user: in the runtime folder when it is
    // private, otherwise in the support folder; nothing when neither is. A
    // socket path too long for a local socket moves to a private folder in
    // /tmp named by a hash of the long one.
    static std::optional<Place> placeForUser();
    // Whether this copy was started by the update installer, which the
    // environment says once: the variable is removed so no child inherits it.
    static bool takeRelaunchedMark();

    enum class Claim { first, handedOver };
    // Becomes the running copy, or hands over to the running one. With
    // waitForLock the lock is waited for first (the old copy is leaving).
    // stop ends the trying early (the program is being asked to quit).
    Claim claim(bool waitForLock = false, const std::function<bool()>& stop = [] { return false; });

    // The running copy could not listen on its socket (told on stderr).
    bool listening() const { return listener.valid(); }

    // How long one attempt waits for the running copy's answer, and how long
    // the running copy waits for a connected copy to ask.
    static constexpr int answerMilliseconds = 3000;
    // The running copy drops a connection that sends more than this.
    static constexpr int longestRequest = 64;

signals:
    // A later copy of this user asked this one to come forward.
    void anotherCopyStarted();

private:
    bool takeLock(int waitMilliseconds, const std::function<bool()>& stop);
    bool forward(const std::function<bool()>& stop);
    bool askRunningCopy(int milliseconds);
    void listen();
    void stopListening();
    void acceptConnections();

    class Peer;

    Place place;
    Timings timings;
    int lockDescriptor = -1;
    LocalSocket::Descriptor listener;
    std::unique_ptr<QSocketNotifier> listenerReady;
};

}  // namespace vantora
