#include "base/FileContents.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantora::FileContents {
namespace {

// Closes the descriptor whichever way the read ends.
struct OpenFile {
    int fd;
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::expected<std::string, ReadFailure> read(const std::string& path, std::size_t maxBytes) {
    // Non-blocking, so that a named pipe at the path cannot hang the caller.
    const OpenFile file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (file.fd < 0) {
        return std::unexpected(errno == ENOENT || errno == ENOTDIR ? ReadFailure::missing : ReadFailure::unreadable);
    }
    struct stat status {};
    if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::unexpected(ReadFailure::unreadable);

    std::string contents;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return std::unexpected(ReadFailure::unreadable);
        if (count == 0) return contents;
        if (contents.size() + static_cast<std::size_t>(count) > maxBytes) return std::unexpected(ReadFailure::tooLarge);
        contents.append(buffer, static_cast<std::size_t>(count));
    }
}

}  // namespace vantora::FileContents
