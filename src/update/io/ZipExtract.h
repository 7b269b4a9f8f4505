#pragma once

#include <optional>
#include <string>
#include <string_view>

// Unpacks a ZIP archive into a folder, refusing any entry that would land
// outside it.
namespace vantora::AppUpdate::ZipExtract {

// True when every entry was written inside folder. Refused: absolute names,
// ".." components, symbolic links that are absolute or climb with "..",
// device and pipe entries, duplicate names. Symbolic links are made after
// every file and folder, so nothing is ever written through one.
bool extract(const std::string& zipPath, const std::string& folder);

// The entry name as a relative path of plain components, or nothing when it
// could escape ("/x", "a/../b", "").
std::optional<std::string> safeRelativePath(std::string_view name);

// A link target that stays below the link's own folder.
bool isSafeLinkTarget(std::string_view target);

}  // namespace vantora::AppUpdate::ZipExtract
