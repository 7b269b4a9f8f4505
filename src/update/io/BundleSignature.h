#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

// The bundle's code signature: "_CodeSignature/listing.json" inside the bundle
// holds {"listing": {"files": {path: sha256}, "links": {path: target}},
// "signature": Base64 Ed25519 over the listing's canonical form}. A bundle is
// intact when a trusted key signed the listing and the listing matches the
// bundle exactly: no file missing, extra or altered.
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
