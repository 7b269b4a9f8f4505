#pragma once

#include "update/io/Fetch.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// Unpacks a ZIP archive into a folder, refusing any entry that would land
// outside it and any archive that unpacks to more than a release can hold.
namespace vantora::AppUpdate::ZipExtract {

// What unpacking may write, counted in bytes actually written (an entry's
// declared size can lie). A release is at most maxBytes packed; its files
// rarely pack to less than half, so twice that for one file and four times
// that in all leave room for any real release and stop an archive bomb.
struct Limits {
    std::uint64_t entryBytes = 2 * std::uint64_t{maxBytes};
    std::uint64_t totalBytes = 4 * std::uint64_t{maxBytes};
    std::uint64_t entries = 10'000;
};

enum class Outcome { unpacked, refused, tooLarge };

// unpacked when every entry was written inside folder. refused: absolute
// names, ".." components, symbolic links that are absolute or climb with
// "..", device and pipe entries, duplicate names, a damaged archive.
// tooLarge: more entries or bytes than limits allow; writing stops there and
// what was written stays for the caller to remove. Symbolic links are made
// after every file and folder, so nothing is ever written through one.
Outcome extract(const std::string& zipPath, const std::string& folder, const Limits& limits = {});

// Folders made while unpacking get this mode, whatever the umask.
inline constexpr unsigned folderMode = 0755;

// Makes the folder and any missing parents with folderMode; folders that
// already exist keep theirs.
std::error_code makeFolders(const std::string& path);

// The entry name as a relative path of plain components, or nothing when it
// could escape ("/x", "a/../b", "").
std::optional<std::string> safeRelativePath(std::string_view name);

// A link target that stays below the link's own folder.
bool isSafeLinkTarget(std::string_view target);

}  // namespace vantora::AppUpdate::ZipExtract
