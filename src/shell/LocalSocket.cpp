#include "shell/LocalSocket.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace vantora::LocalSocket {

namespace {

constexpr int socketFlags = SOCK_CLOEXEC | SOCK_NONBLOCK;

std::optional<sockaddr_un> addressOf(const std::string& path) {
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path) return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

const sockaddr* generic(const sockaddr_un& address) { return reinterpret_cast<const sockaddr*>(&address); }

// What went wrong, ending in the reason errno gives.
std::unexpected<std::string> failure(const char* what) {
    return std::unexpected(what + std::string(std::strerror(errno)));
}

// Waits until the socket is ready for events or the deadline passes. An
// error or hang-up counts as ready: the next call reports it.
bool waitFor(int socket, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd watched{socket, events, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

bool wouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }

}  // namespace

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        reset();
        descriptor = other.release();
    }
    return *this;
}

int Descriptor::release() { return std::exchange(descriptor, -1); }

void Descriptor::reset() {
    if (descriptor >= 0) ::close(std::exchange(descriptor, -1));
}

std::expected<Descriptor, std::string> listenPrivately(const std::string& path) {
    const auto address = addressOf(path);
    if (!address) return std::unexpected("the path does not fit a local socket address");
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | socketFlags, 0));
    if (!socket.valid()) return failure("no socket: ");
    // bind() gives the file the socket's own mode less the umask, so the
    // mode set first keeps the file private from the moment it exists.
    if (::fchmod(socket.get(), S_IRWXU) != 0) return failure("could not make the socket private: ");
    if (::bind(socket.get(), generic(*address), sizeof *address) != 0) return failure("");
    // A umask that took the user's own bits leaves a socket the user cannot
    // reach either.
    if (::chmod(path.c_str(), S_IRWXU) != 0 || ::listen(socket.get(), SOMAXCONN) != 0) {
        auto error = failure("");
        ::unlink(path.c_str());
        return error;
    }
    return socket;
}

Descriptor acceptWaiting(int listener) {
    for (;;) {
        const int accepted = ::accept4(listener, nullptr, nullptr, socketFlags);
        if (accepted >= 0 || errno != EINTR) return Descriptor(accepted);
    }
}

// A listener with a full backlog refuses at once (EAGAIN) rather than making
// the caller wait; the caller tries again later.
Descriptor connectTo(const std::string& path, Clock::time_point deadline) {
    const auto address = addressOf(path);
    if (!address) return {};
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | socketFlags, 0));
    if (!socket.valid()) return {};
    if (::connect(socket.get(), generic(*address), sizeof *address) == 0) return socket;
    if (errno != EINPROGRESS && errno != EINTR) return {};
    if (!waitFor(socket.get(), POLLOUT, deadline)) return {};
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) return {};
    return socket;
}

long peerUser(int socket) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return -1;
    return static_cast<long>(credentials.uid);
}

bool sendAll(int socket, std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && wouldBlock()) {
            if (!waitFor(socket, POLLOUT, deadline)) return false;
        } else {
            return false;
        }
    }
    return true;
}

std::string receive(int socket, std::size_t size, Clock::time_point deadline) {
    std::string text;
    while (readAvailable(socket, text, size) == Drained::open && text.size() < size) {
        if (!waitFor(socket, POLLIN, deadline)) break;
    }
    return text;
}

Drained readAvailable(int socket, std::string& text, std::size_t limit) {
    char buffer[256];
    while (text.size() < limit) {
        const ssize_t got = ::recv(socket, buffer, std::min(sizeof buffer, limit - text.size()), 0);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            return got < 0 && wouldBlock() ? Drained::open : Drained::closed;
        }
    }
    return Drained::open;
}

}  // namespace vantora::LocalSocket
