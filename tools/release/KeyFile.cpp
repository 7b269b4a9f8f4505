#include "release/KeyFile.h"

#include "update/Crypto.h"

#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantora::Release {
namespace {

// A key line is 45 characters; anything near this is not a key file.
constexpr std::size_t maxKeyFileBytes = 4096;

// Closes the descriptor when it goes.
struct OpenFile {
    int descriptor;
    ~OpenFile() {
        if (descriptor >= 0) ::close(descriptor);
    }
};

std::string modeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

std::expected<std::string, std::string> readSmall(int descriptor) {
    std::string text;
    char buffer[512];
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::unexpected(std::string(std::strerror(errno)));
        if (got == 0) return text;
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > maxKeyFileBytes) return std::unexpected(std::string("it is too large to hold a key"));
    }
}

}  // namespace

std::expected<std::string, std::string> readKeyFile(const std::string& path) {
    const OpenFile file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (file.descriptor < 0) return std::unexpected(path + " could not be opened: " + std::strerror(errno));
    struct stat info {};
    if (::fstat(file.descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::unexpected(path + " does not hold a key");
    }
    if (info.st_uid != ::geteuid()) {
        return std::unexpected(path + " belongs to another user; use a key file of your own");
    }
    if ((info.st_mode & 077) != 0) {
        return std::unexpected(path + " may be read or changed by other users (mode " + modeText(info.st_mode) +
                               "); make it readable by you alone (chmod 600)");
    }
    auto text = readSmall(file.descriptor);
    if (!text) return std::unexpected(path + " could not be read: " + text.error());
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r' || text->back() == ' ')) text->pop_back();
    auto seed = AppUpdate::decodeBase64(*text);
    sodium_memzero(text->data(), text->size());
    if (!seed || seed->size() != crypto_sign_SEEDBYTES) return std::unexpected(path + " does not hold a key");
    return std::move(*seed);
}

bool writeNewKeyFile(const std::string& path) {
    AppUpdate::ensureSodium();
    std::string seed(crypto_sign_SEEDBYTES, '\0');
    randombytes_buf(seed.data(), seed.size());
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) return false;
    const std::string line = AppUpdate::encodeBase64(seed) + "\n";
    const bool ok = ::write(descriptor, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    sodium_memzero(seed.data(), seed.size());
    return ::close(descriptor) == 0 && ok;
}

}  // namespace vantora::Release
