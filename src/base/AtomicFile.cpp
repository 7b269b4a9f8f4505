#include "base/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vantora::AtomicFile {
namespace {

// A temporary file is named path + ".tmp-" + six letters that mkostemp picks.
constexpr std::string_view temporaryInfix = ".tmp-";
constexpr std::string_view uniqueLetters = "XXXXXX";

std::error_code lastError() { return {errno, std::generic_category()}; }

std::string folderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

bool isTemporaryOf(const std::string& name, const std::string& fileName) {
    const std::string prefix = fileName + std::string(temporaryInfix);
    return name.size() == prefix.size() + uniqueLetters.size() && name.starts_with(prefix);
}

bool writeAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The rename is what makes the new file visible; flushing the folder makes
// it survive a power loss. A folder that cannot be flushed (some file
// systems refuse) does not undo a write that has already taken place.
void flushFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::expected<void, std::error_code> write(const std::string& path, std::string_view contents, unsigned mode) {
    const std::string folder = folderOf(path);
    std::string temporary = path + std::string(temporaryInfix) + std::string(uniqueLetters);
    // mkostemp makes the file 0600.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return std::unexpected(lastError());

    const bool modeSet = mode == 0600 || ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
    const bool flushed = modeSet && writeAll(fd, contents) && ::fsync(fd) == 0;
    std::error_code error = flushed ? std::error_code{} : lastError();
    if (::close(fd) != 0 && !error) error = lastError();
    if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) error = lastError();
    if (error) {
        ::unlink(temporary.c_str());
        return std::unexpected(error);
    }
    flushFolder(folder);
    return {};
}

void removeLeftovers(const std::string& path) {
    const std::string fileName = std::filesystem::path(path).filename().string();
    std::error_code error;
    std::filesystem::directory_iterator entries(folderOf(path), error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const auto& entry = *entries;
        std::error_code ignored;
        if (isTemporaryOf(entry.path().filename().string(), fileName) &&
            std::filesystem::is_regular_file(entry.symlink_status(ignored))) {
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

}  // namespace vantora::AtomicFile
