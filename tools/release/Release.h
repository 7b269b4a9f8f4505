#pragma once

#include "update/TrustedKeys.h"
#include "update/io/Fetch.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Making a release: a signed bundle packed into a ZIP, and the signed feed
// document that announces it.
namespace vantora::Release {

struct ZipItem {
    enum class Kind { folder, file, link };
    std::string name;      // path inside the archive; folders end in "/"
    Kind kind = Kind::file;
    std::string contents;  // file bytes, or a link's target
    unsigned mode = 0644;  // permission bits
};

// Writes the items, in order, with their Unix types and modes.
bool writeZip(const std::string& zipPath, const std::vector<ZipItem>& items);

// The bundle folder as archive items under its own name ("Vantora.app/...").
std::optional<std::vector<ZipItem>> bundleItems(const std::string& bundle);

// The envelope {"manifest": manifest, "signature": ...} as text.
std::string signedFeed(const nlohmann::json& manifest, const std::string& seed);

struct Request {
    std::string bundle;
    std::string version;
    std::string url;
    std::string notes;
    std::optional<std::string> minOS;
    std::string outDir;
};

struct Made {
    std::string archive;
    std::string feed;
};

// What a client holds a release to: the keys it trusts and the limits of what
// it fetches.
struct ClientLimits {
    std::vector<std::string> trustedKeys = AppUpdate::trustedKeysB64();
    std::uint64_t archiveBytes = AppUpdate::maxBytes;
    std::uint64_t feedBytes = AppUpdate::maxFeedBytes;
};

// Checks that the request's texts are UTF-8 and that the bundle's program is
// the version announced, signs the bundle's listing, packs it, and writes the
// archive (named after the address) and the feed (C::feedFileName). Both are
// made in a private folder inside outDir, checked there as a client checks a
// release, and only then moved into outDir, readable by everyone. Nothing is
// left in outDir on failure, and problem says why.
std::optional<Made> makeRelease(const Request& request, const std::string& seed, std::string& problem,
                                const ClientLimits& client = {});

}  // namespace vantora::Release
