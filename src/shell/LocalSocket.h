#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

// Local stream sockets (AF_UNIX) on plain POSIX calls. Every descriptor made
// here is close-on-exec and non-blocking; the calls that wait do so with
// poll() up to a deadline, and a signal never cuts one short.
namespace vantora::LocalSocket {

using Clock = std::chrono::steady_clock;

// Owns one descriptor and closes it when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int descriptor) : descriptor(descriptor) {}
    Descriptor(Descriptor&& other) noexcept : descriptor(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }

    int get() const { return descriptor; }
    bool valid() const { return descriptor >= 0; }
    int release();
    void reset();

private:
    int descriptor = -1;
};

// A socket listening at path that only this user can reach: the file is
// made with mode 0700 and never wider. Anything already at path is an
// error; the caller removes a stale socket first. The error is a sentence.
std::expected<Descriptor, std::string> listenPrivately(const std::string& path);

// The next waiting connection, or an invalid descriptor when none waits.
Descriptor acceptWaiting(int listener);

// A connection to the socket at path, or an invalid descriptor when nothing
// accepted it by the deadline.
Descriptor connectTo(const std::string& path, Clock::time_point deadline);

// The user id at the other end of a connected socket, or -1.
long peerUser(int socket);

// Sends all of bytes by the deadline; false when the peer went or time ran
// out. A peer that went never raises SIGPIPE.
bool sendAll(int socket, std::string_view bytes, Clock::time_point deadline);

// Reads until size bytes came, the peer closed, or the deadline passed.
std::string receive(int socket, std::size_t size, Clock::time_point deadline);

enum class Drained { open, closed };
// Appends what can be read now without waiting, at most limit bytes in all
// in text; closed when the peer hung up or the connection failed.
Drained readAvailable(int socket, std::string& text, std::size_t limit);

}  // namespace vantora::LocalSocket
