#pragma once

#include <nlohmann/json.hpp>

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

// A key file holds the 32-byte Ed25519 seed in Base64 on one line.
std::optional<std::string> readKeyFile(const std::string& path);
bool writeNewKeyFile(const std::string& path);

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

// Signs the bundle's listing, packs it, and writes the archive (named after
// the address) and the feed (C::feedFileName) into outDir. Nothing on failure.
std::optional<Made> makeRelease(const Request& request, const std::string& seed, std::string& problem);

}  // namespace vantora::Release
