#include "update/io/ZipExtract.h"

#include "base/Paths.h"
#include "update/io/ZipLibrary.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vantora::AppUpdate::ZipExtract {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t maxLinkTargetBytes = 4096;

struct ArchiveCloser {
    const ZipLibrary* zip;
    void operator()(zip_t* archive) const { zip->discard(archive); }
};
struct EntryCloser {
    const ZipLibrary* zip;
    void operator()(zip_file_t* entry) const { zip->fclose(entry); }
};

enum class EntryKind { folder, file, link, refused };

struct Entry {
    std::string path;  // relative, plain components
    EntryKind kind = EntryKind::refused;
    mode_t permissions = 0644;
};

struct Link {
    std::string path;
    std::string target;
};

// Splits at "/", dropping empty and "." components; nothing if any is "..".
std::optional<std::vector<std::string_view>> components(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto slash = text.find('/', start);
        if (slash == std::string_view::npos) slash = text.size();
        const auto part = text.substr(start, slash - start);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") parts.push_back(part);
        start = slash + 1;
    }
    return parts;
}

Entry describe(const ZipLibrary& zip, zip_t* archive, zip_uint64_t index) {
    const char* rawName = zip.getName(archive, index, 0);
    if (rawName == nullptr) return {};
    const std::string_view name(rawName);
    const auto path = safeRelativePath(name);
    if (!path) return {};
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    zip.fileGetExternalAttributes(archive, index, 0, &system, &attributes);
    const mode_t mode = system == ZIP_OPSYS_UNIX ? static_cast<mode_t>(attributes >> 16) : 0;
    const mode_t type = mode & S_IFMT;
    const bool executable = (mode & 0111) != 0;
    if (name.back() == '/' || type == S_IFDIR) return {*path, EntryKind::folder, 0755};
    if (type == S_IFLNK) return {*path, EntryKind::link, 0777};
    if (type == 0 || type == S_IFREG) return {*path, EntryKind::file, static_cast<mode_t>(executable ? 0755 : 0644)};
    return {};
}

bool makeParents(const std::string& path) { return !makeFolders(fs::path(path).parent_path().string()); }

std::optional<std::string> readEntry(const ZipLibrary& zip, zip_t* archive, zip_uint64_t index, std::size_t limit) {
    const std::unique_ptr<zip_file_t, EntryCloser> entry(zip.fopenIndex(archive, index, 0), EntryCloser{&zip});
    if (!entry) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    zip_int64_t got = 0;
    while ((got = zip.fread(entry.get(), buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (bytes.size() > limit) return std::nullopt;
    }
    if (got < 0) return std::nullopt;
    return bytes;
}

// Bytes written so far against the limits.
struct Budget {
    const Limits& limits;
    std::uint64_t written = 0;

    // False once the archive as a whole has passed its limit.
    bool spend(std::uint64_t bytes) {
        written += bytes;
        return written <= limits.totalBytes;
    }
};

Outcome writeAll(int descriptor, const char* at, std::size_t left) {
    while (left > 0) {
        const ssize_t written = ::write(descriptor, at, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return Outcome::refused;
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    return Outcome::unpacked;
}

// Copies the entry's bytes, stopping before the entry or the whole archive
// would pass its limit.
Outcome copyEntry(const ZipLibrary& zip, zip_file_t* entry, int descriptor, Budget& budget) {
    char buffer[65536];
    std::uint64_t entryWritten = 0;
    zip_int64_t got = 0;
    while ((got = zip.fread(entry, buffer, sizeof buffer)) > 0) {
        const auto size = static_cast<std::uint64_t>(got);
        entryWritten += size;
        if (!budget.spend(size) || entryWritten > budget.limits.entryBytes) return Outcome::tooLarge;
        if (writeAll(descriptor, buffer, static_cast<std::size_t>(got)) != Outcome::unpacked) return Outcome::refused;
    }
    // The archive's checksums are checked as each entry is read to its end.
    return got < 0 ? Outcome::refused : Outcome::unpacked;
}

Outcome writeFile(const ZipLibrary& zip, zip_t* archive, zip_uint64_t index, const std::string& path,
                  mode_t permissions, Budget& budget) {
    const std::unique_ptr<zip_file_t, EntryCloser> entry(zip.fopenIndex(archive, index, 0), EntryCloser{&zip});
    if (!entry || !makeParents(path)) return Outcome::refused;
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
    if (descriptor < 0) return Outcome::refused;
    Outcome outcome = copyEntry(zip, entry.get(), descriptor, budget);
    if (::fchmod(descriptor, permissions) != 0 && outcome == Outcome::unpacked) outcome = Outcome::refused;
    if (::close(descriptor) != 0 && outcome == Outcome::unpacked) outcome = Outcome::refused;
    return outcome;
}

Outcome extractEntry(const ZipLibrary& zip, zip_t* archive, zip_uint64_t index, const std::string& folder,
                     std::vector<Link>& links, Budget& budget) {
    const Entry entry = describe(zip, archive, index);
    if (entry.kind == EntryKind::refused) return Outcome::refused;
    const std::string path = entry.path.empty() ? folder : Paths::join(folder, entry.path);
    const auto judged = [](bool ok) { return ok ? Outcome::unpacked : Outcome::refused; };
    switch (entry.kind) {
        case EntryKind::folder: {
            std::error_code error;
            return judged(!makeFolders(path) && fs::is_directory(fs::symlink_status(path, error)));
        }
        case EntryKind::file:
            if (entry.path.empty()) return Outcome::refused;
            return writeFile(zip, archive, index, path, entry.permissions, budget);
        case EntryKind::link: {
            const auto target = readEntry(zip, archive, index, maxLinkTargetBytes);
            if (entry.path.empty() || !target || !isSafeLinkTarget(*target)) return Outcome::refused;
            if (!budget.spend(target->size())) return Outcome::tooLarge;
            links.push_back({path, *target});
            return Outcome::unpacked;
        }
        case EntryKind::refused: break;
    }
    return Outcome::refused;
}

}  // namespace

std::error_code makeFolders(const std::string& path) {
    std::error_code error;
    if (path.empty() || fs::is_directory(path, error)) return {};
    const fs::path parent = fs::path(path).parent_path();
    if (parent != fs::path(path)) {
        if (const auto parentError = makeFolders(parent.string())) return parentError;
    }
    if (::mkdir(path.c_str(), folderMode) != 0) {
        const std::error_code made(errno, std::generic_category());
        return made == std::errc::file_exists && fs::is_directory(path, error) ? std::error_code() : made;
    }
    if (::chmod(path.c_str(), folderMode) != 0) return {errno, std::generic_category()};
    return {};
}

std::optional<std::string> safeRelativePath(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) return std::nullopt;
    const auto parts = components(name);
    if (!parts) return std::nullopt;
    std::string path;
    for (const auto part : *parts) {
        if (!path.empty()) path += '/';
        path += part;
    }
    return path;
}

bool isSafeLinkTarget(std::string_view target) {
    if (target.empty() || target.front() == '/' || target.find('\0') != std::string_view::npos) return false;
    const auto parts = components(target);
    return parts && !parts->empty();
}

Outcome extract(const std::string& zipPath, const std::string& folder, const Limits& limits) {
    // Without libzip the archive is as unreadable as a damaged one.
    const ZipLibrary* zip = ZipLibrary::get();
    if (zip == nullptr) return Outcome::refused;
    int openError = 0;
    zip_t* opened = zip->open(zipPath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &openError);
    const std::unique_ptr<zip_t, ArchiveCloser> archive(opened, ArchiveCloser{zip});
    if (!archive) return Outcome::refused;
    const zip_int64_t count = zip->getNumEntries(archive.get(), 0);
    if (count < 0) return Outcome::refused;
    if (static_cast<std::uint64_t>(count) > limits.entries) return Outcome::tooLarge;
    Budget budget{limits};
    std::vector<Link> links;
    for (zip_int64_t index = 0; index < count; ++index) {
        const Outcome outcome =
            extractEntry(*zip, archive.get(), static_cast<zip_uint64_t>(index), folder, links, budget);
        if (outcome != Outcome::unpacked) return outcome;
    }
    for (const auto& link : links) {
        if (!makeParents(link.path) || ::symlink(link.target.c_str(), link.path.c_str()) != 0) return Outcome::refused;
    }
    return Outcome::unpacked;
}

}  // namespace vantora::AppUpdate::ZipExtract
