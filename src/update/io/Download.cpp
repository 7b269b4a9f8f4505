#include "update/io/Download.h"

#include "base/Paths.h"
#include "update/Crypto.h"
#include "update/Messages.h"
#include "update/io/CurlLibrary.h"

#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace vantora::AppUpdate {
namespace {

struct UrlDeleter {
    const CurlLibrary* curl;
    void operator()(CURLU* url) const { curl->urlCleanup(url); }
};
struct CurlTextDeleter {
    const CurlLibrary* curl;
    void operator()(char* text) const { curl->free(text); }
};

// The address's path as written (percent escapes kept), or nothing when the
// text is not an absolute address.
std::optional<std::string> pathOf(const CurlLibrary& curl, const std::string& url) {
    const std::unique_ptr<CURLU, UrlDeleter> parsed(curl.url(), UrlDeleter{&curl});
    if (!parsed || url.empty()) return std::nullopt;
    if (curl.urlSet(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
    char* path = nullptr;
    if (curl.urlGet(parsed.get(), CURLUPART_PATH, &path, 0) != CURLUE_OK) return std::string();
    const std::unique_ptr<char, CurlTextDeleter> owned(path, CurlTextDeleter{&curl});
    return std::string(path);
}

// Eight upper-case hexadecimal digits, as the start of a fresh UUID string.
std::string randomTag() {
    ensureSodium();
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string tag;
    for (int i = 0; i < 8; ++i) tag += hex[randombytes_uniform(16)];
    return tag;
}

std::string errnoText() { return std::error_code(errno, std::generic_category()).message(); }

// Writes the bytes to a new file. Gives the error text on failure.
std::optional<std::string> writeNewFile(const std::string& file, std::string_view bytes) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) return errnoText();
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const ssize_t written = ::write(descriptor, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
            const std::string text = errnoText();
            ::close(descriptor);
            return text;
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::close(descriptor) != 0) return errnoText();
    return std::nullopt;
}

// Saves the archive in a new folder only this user can enter, refusing a
// folder or file that already exists. On failure the folder and whatever was
// written into it are removed, and the error text is given.
std::optional<std::string> saveArchive(const std::string& tempRoot, const std::string& folder,
                                       const std::string& file, std::string_view bytes) {
    std::error_code error;
    std::filesystem::create_directories(tempRoot, error);
    if (error) return error.message();
    if (::mkdir(folder.c_str(), 0700) != 0) return errnoText();
    const auto failure = writeNewFile(file, bytes);
    if (failure) std::filesystem::remove_all(folder, error);
    return failure;
}

bool isDownloadFolderName(std::string_view name) {
    if (!name.starts_with(downloadFolderPrefix)) return false;
    const std::string_view tag = name.substr(downloadFolderPrefix.size());
    return tag.size() == 8 &&
           std::all_of(tag.begin(), tag.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// A real folder (not a link to one) that this user owns.
bool isOwnFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

}  // namespace

std::string systemTempFolder() {
    std::error_code error;
    const auto folder = std::filesystem::temp_directory_path(error);
    return error ? std::string("/tmp") : folder.string();
}

std::string archiveName(const std::string& url) {
    const CurlLibrary* curl = CurlLibrary::get();
    const std::string path = curl != nullptr ? pathOf(*curl, url).value_or("") : "";
    const auto slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    if (last.empty() || last == "." || last == "..") return "Vantora-mac.zip";
    return last;
}

Result<Downloaded> download(const Info& info, const std::string& tempRoot, const Transport& transport) {
    using Kind = Problem::Kind;
    // Without libcurl the download fails as it would for want of a network.
    const CurlLibrary* curl = CurlLibrary::get();
    if (curl == nullptr) return std::unexpected(Problem{Kind::downloadFailed, std::string(Text::downloadFailed)});
    if (!pathOf(*curl, info.url)) return std::unexpected(Problem{Kind::notAnAddress, std::string(Text::notAnAddress)});
    const auto bytes = fetch(info.url, maxBytes, transport);
    if (!bytes) return std::unexpected(Problem{Kind::downloadFailed, std::string(Text::downloadFailed)});
    if (sha256Hex(*bytes) != info.sha256) {
        return std::unexpected(Problem{Kind::checksumMismatch, std::string(Text::checksumMismatch)});
    }
    const std::string folder = Paths::join(tempRoot, std::string(downloadFolderPrefix) + randomTag());
    const std::string file = Paths::join(folder, archiveName(info.url));
    if (const auto error = saveArchive(tempRoot, folder, file, *bytes)) {
        return std::unexpected(Problem{Kind::notSaved, std::string(Text::notSaved) + *error});
    }
    return Downloaded{file, Text::downloaded(info.version)};
}

void removeDownloadLeftovers(const std::string& tempRoot) {
    std::error_code error;
    for (std::filesystem::directory_iterator walk(tempRoot, error), end; !error && walk != end; walk.increment(error)) {
        const std::string path = walk->path().string();
        if (!isDownloadFolderName(walk->path().filename().string()) || !isOwnFolder(path)) continue;
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
}

void removeDownload(const std::string& archivePath) {
    const std::filesystem::path folder = std::filesystem::path(archivePath).parent_path();
    std::error_code ignored;
    std::filesystem::remove(archivePath, ignored);
    if (isDownloadFolderName(folder.filename().string()) && isOwnFolder(folder.string())) {
        std::filesystem::remove_all(folder, ignored);
    }
}

}  // namespace vantora::AppUpdate
