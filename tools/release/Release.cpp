#include "release/Release.h"

#include "base/Identity.h"
#include "base/Paths.h"
#include "update/io/BundleSignature.h"
#include "update/CanonicalJson.h"
#include "update/Crypto.h"
#include "update/io/Download.h"
#include "base/AtomicFile.h"
#include "base/FileContents.h"

#include <sodium.h>
#include <zip.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vantora::Release {
namespace {

namespace fs = std::filesystem;

zip_uint32_t unixAttributes(const ZipItem& item) {
    const unsigned type = item.kind == ZipItem::Kind::folder ? S_IFDIR : item.kind == ZipItem::Kind::link ? S_IFLNK : S_IFREG;
    return static_cast<zip_uint32_t>((type | (item.mode & 07777)) << 16);
}

bool addItem(zip_t* archive, const ZipItem& item) {
    zip_int64_t index = -1;
    if (item.kind == ZipItem::Kind::folder) {
        index = zip_dir_add(archive, item.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
        zip_source_t* source = zip_source_buffer_create(item.contents.data(), item.contents.size(), 0, nullptr);
        if (source == nullptr) return false;
        index = zip_file_add(archive, item.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) zip_source_free(source);
    }
    if (index < 0) return false;
    return zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                            unixAttributes(item)) == 0;
}

unsigned permissionsOf(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return 0644;
    return info.st_mode & 0777;
}

}  // namespace

bool writeZip(const std::string& zipPath, const std::vector<ZipItem>& items) {
    int error = 0;
    zip_t* archive = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) return false;
    for (const auto& item : items) {
        if (!addItem(archive, item)) {
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

std::optional<std::vector<ZipItem>> bundleItems(const std::string& bundle) {
    const fs::path root = fs::path(bundle).lexically_normal();
    const fs::path base = root.has_filename() ? root : root.parent_path();
    const std::string top = base.filename().string();
    std::vector<ZipItem> items{{top + "/", ZipItem::Kind::folder, {}, 0755}};
    std::vector<fs::path> paths;
    std::error_code error;
    for (fs::recursive_directory_iterator walk(base, error), end; !error && walk != end; walk.increment(error)) {
        paths.push_back(walk->path());
    }
    if (error) return std::nullopt;
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
        const std::string name = top + "/" + path.lexically_relative(base).generic_string();
        const auto status = fs::symlink_status(path, error);
        if (fs::is_symlink(status)) {
            items.push_back({name, ZipItem::Kind::link, fs::read_symlink(path, error).string(), 0777});
        } else if (fs::is_directory(status)) {
            items.push_back({name + "/", ZipItem::Kind::folder, {}, 0755});
        } else if (fs::is_regular_file(status)) {
            auto bytes = FileContents::read(path.string(), AppUpdate::maxBytes);
            if (!bytes) return std::nullopt;
            items.push_back({name, ZipItem::Kind::file, std::move(*bytes), permissionsOf(path)});
        } else {
            return std::nullopt;
        }
        if (error) return std::nullopt;
    }
    return items;
}

std::string signedFeed(const nlohmann::json& manifest, const std::string& seed) {
    const nlohmann::json envelope = {{"manifest", manifest}, {"signature", AppUpdate::signBase64(AppUpdate::canonical(manifest), seed)}};
    return envelope.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<std::string> readKeyFile(const std::string& path) {
    auto text = FileContents::read(path, 4096);
    if (!text) return std::nullopt;
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r' || text->back() == ' ')) text->pop_back();
    auto seed = AppUpdate::decodeBase64(*text);
    if (!seed || seed->size() != crypto_sign_SEEDBYTES) return std::nullopt;
    return seed;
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

std::optional<Made> makeRelease(const Request& request, const std::string& seed, std::string& problem) {
    if (!AppUpdate::BundleSignature::sign(request.bundle, seed)) {
        problem = "could not sign the bundle " + request.bundle;
        return std::nullopt;
    }
    const auto items = bundleItems(request.bundle);
    if (!items) {
        problem = "could not read the bundle " + request.bundle;
        return std::nullopt;
    }
    std::error_code error;
    fs::create_directories(request.outDir, error);
    Made made{Paths::join(request.outDir, AppUpdate::archiveName(request.url)), Paths::join(request.outDir, std::string(C::feedFileName))};
    if (!writeZip(made.archive, *items)) {
        problem = "could not write " + made.archive;
        return std::nullopt;
    }
    const auto digest = AppUpdate::sha256HexOfFile(made.archive);
    if (!digest) {
        problem = "could not read back " + made.archive;
        return std::nullopt;
    }
    nlohmann::json manifest = {
        {"product", "Vantora"}, {"version", request.version}, {"url", request.url},
        {"sha256", *digest}, {"size", static_cast<std::int64_t>(fs::file_size(made.archive, error))},
        {"notes", request.notes},
    };
    if (request.minOS) manifest["min_macos"] = *request.minOS;
    if (!AtomicFile::write(made.feed, signedFeed(manifest, seed))) {
        problem = "could not write " + made.feed;
        return std::nullopt;
    }
    return made;
}

}  // namespace vantora::Release
