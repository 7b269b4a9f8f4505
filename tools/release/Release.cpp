/*
 * Turns a bundle folder into a ZIP archive and a signed JSON feed holding the archive's digest and
 * size. The work runs as a chain in which each step needs the one before: request texts, work
 * folder, program version, signing, packing, feed, client check, publishing. The first step that
 * fails fills in the problem text and ends the chain. Archive and feed text are complete before
 * anything gets its final name, and the work folder goes away on every return.
 */
#include "release/Release.h"

#include "release/ClientCheck.h"
#include "release/ProgramVersion.h"
#include "text/Utf8.h"
#include "update/io/InstalledCopy.h"

#include "base/Identity.h"
#include "base/Paths.h"
#include "update/io/BundleSignature.h"
#include "update/CanonicalJson.h"
#include "update/Crypto.h"
#include "update/io/Download.h"
#include "base/AtomicFile.h"
#include "base/FileContents.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vantora::Release {
namespace {

namespace fs = std::filesystem;

// ZIP entries made on Unix keep the file type and mode in the upper 16 bits of the external
// attributes. A regular file with mode 0644 gives 0100644, which is 0x81A4, and so 0x81A40000.
zip_uint32_t unixAttributes(const ZipItem& item) {
    const unsigned type = item.kind == ZipItem::Kind::folder ? S_IFDIR : item.kind == ZipItem::Kind::link ? S_IFLNK : S_IFREG;
    return static_cast<zip_uint32_t>((type | (item.mode & 07777)) << 16);
}

bool addItem(zip_t* archive, const ZipItem& item) {
    zip_int64_t index = -1;
    if (item.kind == ZipItem::Kind::folder) {
        index = zip_dir_add(archive, item.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
        // The 0 tells libzip not to take over the buffer, and it does not copy it either: the
        // item's contents must stay alive and unchanged until zip_close has written the archive.
        zip_source_t* source = zip_source_buffer_create(item.contents.data(), item.contents.size(), 0, nullptr);
        if (source == nullptr) return false;
        index = zip_file_add(archive, item.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        // zip_file_add takes the source over only when it succeeds; after a failure it is still
        // ours to free.
        if (index < 0) zip_source_free(source);
    }
    if (index < 0) return false;
    return zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                            unixAttributes(item)) == 0;
}

// Uses lstat, so a link is never followed, and keeps just the nine permission bits: set-user-ID,
// set-group-ID and sticky are dropped. A path that cannot be examined counts as 0644.
unsigned permissionsOf(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return 0644;
    return info.st_mode & 0777;
}

// The name of the first request text that is not UTF-8: the signature
// covers the text's canonical form, so a broken byte would give a feed that
// no client accepts.
std::optional<std::string> firstNotUtf8(const Request& request) {
    const std::pair<const char*, const std::string*> texts[] = {
        {"--version", &request.version}, {"--url", &request.url}, {"--notes", &request.notes}};
    for (const auto& [option, text] : texts) {
        if (!Utf8::isValid(*text)) return option;
    }
    if (request.minOS && !Utf8::isValid(*request.minOS)) return "--min-os";
    return std::nullopt;
}

// A private folder inside a folder, removed with everything in it when the
// object goes; an empty path when it could not be made.
struct WorkFolder {
    explicit WorkFolder(const std::string& parent) {
        // mkdtemp replaces the X's in place and makes the folder with mode 0700. Being inside the
        // parent, it normally shares its file system, which the later rename of the archive
        // depends on.
        std::string pattern = Paths::join(parent, ".vantora-release-XXXXXX");
        if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~WorkFolder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    std::string path;
};

// Gives the problem, or nothing when the versions agree. They are compared as text, so "1.2" and
// "1.2.0" count as different.
std::optional<std::string> checkProgramVersion(const Request& request) {
    const auto reported = programVersion(Paths::join(request.bundle, AppUpdate::programName));
    if (!reported) return std::string("the bundle's program did not say its version");
    if (*reported != request.version) {
        return "the bundle's program is version " + *reported + ", not " + request.version;
    }
    return std::nullopt;
}

bool flushFile(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    // The descriptor is closed whether or not the flush worked, and a failure of either one makes
    // the result false.
    const bool flushed = ::fsync(descriptor) == 0;
    return ::close(descriptor) == 0 && flushed;
}

// Signs the bundle, packs it into the archive (readable by everyone) and
// gives the signed feed that announces it.
std::optional<std::string> packAndAnnounce(const Request& request, const std::string& seed,
                                           const std::string& archive, std::string& problem) {
    // Signing has to come before the items are read, so that the archive holds the bundle as
    // signing left it.
    if (!AppUpdate::BundleSignature::sign(request.bundle, seed)) {
        problem = "could not sign the bundle " + request.bundle;
        return std::nullopt;
    }
    const auto items = bundleItems(request.bundle);
    if (!items) {
        problem = "could not read the bundle " + request.bundle;
        return std::nullopt;
    }
    if (!writeZip(archive, *items) || ::chmod(archive.c_str(), 0644) != 0 || !flushFile(archive)) {
        problem = "could not write " + archive;
        return std::nullopt;
    }
    // Digest and size are taken from the finished file on disk, not from the items in memory, so
    // they describe the very bytes that will be published.
    const auto digest = AppUpdate::sha256HexOfFile(archive);
    std::error_code error;
    const auto size = fs::file_size(archive, error);
    if (!digest || error) {
        problem = "could not read back " + archive;
        return std::nullopt;
    }
    nlohmann::json manifest = {
        {"product", "Vantora"}, {"version", request.version}, {"url", request.url},
        {"sha256", *digest}, {"size", static_cast<std::int64_t>(size)}, {"notes", request.notes},
    };
    // Without a minimum the key is left out altogether instead of being null; this must happen
    // before signing, as the signature covers the whole manifest.
    if (request.minOS) manifest["min_macos"] = *request.minOS;
    return signedFeed(manifest, seed);
}

// Moves the checked archive into outDir and writes the feed beside it, last,
// since the feed is what announces the archive.
std::optional<Made> publish(const std::string& archive, const std::string& feed, const std::string& outDir,
                            std::string& problem) {
    const Made made{Paths::join(outDir, fs::path(archive).filename().string()),
                    Paths::join(outDir, std::string(C::feedFileName))};
    std::error_code error;
    // A rename puts the whole archive in place at once and replaces an older one of the same name.
    // It cannot cross file systems.
    fs::rename(archive, made.archive, error);
    if (error) {
        problem = "could not write " + made.archive + ": " + error.message();
        return std::nullopt;
    }
    if (auto written = AtomicFile::write(made.feed, feed, 0644); !written) {
        problem = "could not write " + made.feed + ": " + written.error().message();
        return std::nullopt;
    }
    return made;
}

}  // namespace

// Adding items only registers them; libzip reads their contents and writes the file in zip_close,
// so its result decides whether the archive exists. An existing file at the path is replaced, and
// zip_discard drops everything without writing.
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
    // A trailing slash leaves the normalized path without a file name: "out/Vantora.app/" becomes
    // "out/Vantora.app" here, and top is "Vantora.app" either way.
    const fs::path base = root.has_filename() ? root : root.parent_path();
    const std::string top = base.filename().string();
    std::vector<ZipItem> items{{top + "/", ZipItem::Kind::folder, {}, 0755}};
    std::vector<fs::path> paths;
    std::error_code error;
    // Links to folders are not entered, as the iterator does not follow them by default. An error
    // ends the walk and is checked after the loop, so a partial list is never packed.
    for (fs::recursive_directory_iterator walk(base, error), end; !error && walk != end; walk.increment(error)) {
        paths.push_back(walk->path());
    }
    if (error) return std::nullopt;
    // The walk's order is unspecified. Sorting makes it repeatable and puts each folder ahead of
    // what it contains.
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
        const std::string name = top + "/" + path.lexically_relative(base).generic_string();
        // Looks at the entry itself, so a link is stored as a link with its target text, even when
        // that target is missing.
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
            // Anything else, such as a socket or a pipe, fails the whole bundle instead of being
            // silently left out.
            return std::nullopt;
        }
        if (error) return std::nullopt;
    }
    return items;
}

std::string signedFeed(const nlohmann::json& manifest, const std::string& seed) {
    // The signature covers the manifest's canonical form, not the indented text returned here, so
    // the layout of the feed can change without breaking it.
    const nlohmann::json envelope = {{"manifest", manifest}, {"signature", AppUpdate::signBase64(AppUpdate::canonical(manifest), seed)}};
    return envelope.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<Made> makeRelease(const Request& request, const std::string& seed, std::string& problem,
                                const ClientLimits& client) {
    if (auto notText = firstNotUtf8(request)) {
        problem = *notText + " is not UTF-8 text";
        return std::nullopt;
    }
    std::error_code error;
    fs::create_directories(request.outDir, error);
    // Made before the error is checked, and declared here so that it outlives every later step:
    // its destructor clears the archive and the staging folder on each return.
    const WorkFolder work(request.outDir);
    if (error || work.path.empty()) {
        problem = "could not make a folder in " + request.outDir;
        return std::nullopt;
    }
    // Runs before signing, so a bundle of the wrong version is turned down before it is signed.
    if (auto wrongProgram = checkProgramVersion(request)) {
        problem = *wrongProgram;
        return std::nullopt;
    }
    // The file already gets its final name here; publish takes over the last part of this path.
    const std::string archive = Paths::join(work.path, AppUpdate::archiveName(request.url));
    const auto feed = packAndAnnounce(request, seed, archive, problem);
    if (!feed) return std::nullopt;
    if (auto failed = checkAsClient(archive, *feed, request, Paths::join(work.path, "staging"), client)) {
        problem = *failed;
        return std::nullopt;
    }
    return publish(archive, *feed, request.outDir, problem);
}

}  // namespace vantora::Release
