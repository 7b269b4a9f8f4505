#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

// The bundle's code signature: "_CodeSignature/listing.json" inside the bundle
// holds {"listing": {"files": {path: {"sha256": hex, "executable": bool}},
// "folders": [path, in ascending byte order], "links": {path: target}},
// "signature": Base64 Ed25519 over the listing's canonical form}. Paths are
// relative to the bundle; the bundle itself and "_CodeSignature" are left out.
// A bundle is intact when a trusted key signed the listing and the listing
// matches the bundle exactly: no file, folder or link missing, extra or
// altered, and every file's execute bit as signed.
namespace vantora::AppUpdate::BundleSignature {

inline constexpr const char* folder = "_CodeSignature";
inline constexpr const char* file = "_CodeSignature/listing.json";

// What the bundle holds now, or nothing when it holds something other than
// folders, regular files and symbolic links, or cannot be read.
std::optional<nlohmann::json> listing(const std::string& bundle);

bool verify(const std::string& bundle, const std::vector<std::string>& trustedKeys);

// Writes the signed listing into the bundle, replacing an earlier one.
bool sign(const std::string& bundle, const std::string& seed);

}  // namespace vantora::AppUpdate::BundleSignature
