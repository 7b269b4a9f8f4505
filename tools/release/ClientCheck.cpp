#include "release/ClientCheck.h"

#include "update/Crypto.h"
#include "update/Manifest.h"
#include "update/io/Unpack.h"

#include <filesystem>

namespace vantora::Release {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> checkFeed(const std::string& feed, const std::string& archive, std::uint64_t archiveSize,
                                     const Request& request, const ClientLimits& client) {
    if (feed.size() > client.feedBytes) {
        return "the feed is " + std::to_string(feed.size()) + " bytes, more than a client fetches (" +
               std::to_string(client.feedBytes) + ")";
    }
    const auto release = AppUpdate::parseEnvelope(feed, client.trustedKeys);
    if (!release && release.error().kind == AppUpdate::Problem::Kind::wrongKey) {
        return std::string("the feed does not verify with the keys this build trusts");
    }
    if (!release) return "a client cannot read the feed: " + release.error().sentence;
    const bool announcesArchive = release->sha256 == AppUpdate::sha256HexOfFile(archive) &&
                                  release->size == static_cast<std::int64_t>(archiveSize);
    if (release->version != request.version || release->url != request.url || !announcesArchive) {
        return std::string("the feed does not announce this archive at this version and address");
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> checkAsClient(const std::string& archive, const std::string& feed, const Request& request,
                                         const std::string& stagingDir, const ClientLimits& client) {
    std::error_code error;
    const std::uint64_t size = fs::file_size(archive, error);
    if (error) return "could not read back the archive: " + error.message();
    if (size > client.archiveBytes) {
        return "the archive is " + std::to_string(size) + " bytes, more than a client downloads (" +
               std::to_string(client.archiveBytes) + ")";
    }
    if (auto failed = checkFeed(feed, archive, size, request, client)) return failed;
    const auto unpacked = AppUpdate::unpack(archive, request.version, stagingDir, client.trustedKeys);
    if (!unpacked && unpacked.error().kind == AppUpdate::Problem::Kind::badSignature) {
        return std::string("the bundle listing in the archive does not verify");
    }
    if (!unpacked) return "a client cannot unpack the archive: " + unpacked.error().sentence;
    return std::nullopt;
}

}  // namespace vantora::Release
