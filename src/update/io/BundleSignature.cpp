#include "update/io/BundleSignature.h"

#include "base/Paths.h"
#include "update/CanonicalJson.h"
#include "update/Crypto.h"
#include "base/AtomicFile.h"
#include "base/FileContents.h"
#include "update/JsonReader.h"

#include <algorithm>
#include <filesystem>

namespace vantora::AppUpdate::BundleSignature {
namespace {

namespace fs = std::filesystem;

// Generous for a listing of a program and its resources.
constexpr std::size_t maxListingBytes = 16 * 1024 * 1024;

bool isExecutable(const fs::file_status& status) {
    return (status.permissions() & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) !=
           fs::perms::none;
}

bool addEntry(const fs::directory_entry& entry, const fs::path& root, nlohmann::json& result) {
    std::error_code error;
    const std::string relative = entry.path().lexically_relative(root).generic_string();
    const auto status = entry.symlink_status(error);
    if (error) return false;
    if (relative == file || (relative == folder && fs::is_directory(status))) return true;
    if (fs::is_directory(status)) {
        result["folders"].push_back(relative);
        return true;
    }
    if (fs::is_symlink(status)) {
        result["links"][relative] = fs::read_symlink(entry.path(), error).string();
        return !error;
    }
    if (!fs::is_regular_file(status)) return false;
    const auto digest = sha256HexOfFile(entry.path().string());
    if (!digest) return false;
    result["files"][relative] = {{"sha256", *digest}, {"executable", isExecutable(status)}};
    return true;
}

}  // namespace

std::optional<nlohmann::json> listing(const std::string& bundle) {
    nlohmann::json result = {
        {"files", nlohmann::json::object()}, {"folders", nlohmann::json::array()}, {"links", nlohmann::json::object()}};
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(bundle, error))) return std::nullopt;
    const fs::path root(bundle);
    fs::recursive_directory_iterator walk(root, fs::directory_options::none, error);
    if (error) return std::nullopt;
    for (const fs::recursive_directory_iterator end; walk != end; walk.increment(error)) {
        if (error || !addEntry(*walk, root, result)) return std::nullopt;
    }
    if (error) return std::nullopt;
    auto& folders = result["folders"].get_ref<nlohmann::json::array_t&>();
    std::sort(folders.begin(), folders.end());
    return result;
}

bool verify(const std::string& bundle, const std::vector<std::string>& trustedKeys) {
    const auto bytes = FileContents::read(Paths::join(bundle, file), maxListingBytes);
    if (!bytes) return false;
    const auto document = readJson(*bytes);
    if (!document || !document->is_object()) return false;
    const auto signedListing = document->find("listing");
    const auto signature = document->find("signature");
    if (signedListing == document->end() || !signedListing->is_object()) return false;
    if (signature == document->end() || !signature->is_string()) return false;
    if (!verifyTrusted(canonical(*signedListing), signature->get_ref<const std::string&>(), trustedKeys)) return false;
    const auto actual = listing(bundle);
    return actual && *actual == *signedListing;
}

bool sign(const std::string& bundle, const std::string& seed) {
    const auto current = listing(bundle);
    if (!current) return false;
    const std::string signature = signBase64(canonical(*current), seed);
    if (signature.empty()) return false;
    const nlohmann::json document = {{"listing", *current}, {"signature", signature}};
    std::error_code error;
    fs::create_directories(Paths::join(bundle, folder), error);
    if (error) return false;
    // Every user of the installed copy reads the listing to check it.
    return AtomicFile::write(Paths::join(bundle, file), canonical(document) + "\n", 0644).has_value();
}

}  // namespace vantora::AppUpdate::BundleSignature
