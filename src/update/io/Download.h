#pragma once

#include "update/io/Fetch.h"
#include "update/Manifest.h"
#include "update/Problem.h"

#include <optional>
#include <string>
#include <string_view>

namespace vantora::AppUpdate {

std::string systemTempFolder();

// Each download's folder is this followed by eight upper-case hexadecimal digits.
inline constexpr std::string_view downloadFolderPrefix = "vantora-update-";

struct Downloaded {
    std::string path;      // the archive on disk
    std::string sentence;  // "Downloaded <version>."
};

// Fetches the archive the manifest names, checks it against the signed
// checksum before anything touches the disk, then saves it in a new private
// folder "vantora-update-XXXXXXXX" under tempRoot. When saving fails, that
// folder and the part written are removed at once.
Result<Downloaded> download(const Info& info, const std::string& tempRoot, const Transport& transport = {});

// Removes what earlier downloads left in tempRoot: the folders named like a
// download's that this user owns, with everything in them. Links and files of
// that name, and anything else, stay. The application calls it once at start;
// failures are ignored.
void removeDownloadLeftovers(const std::string& tempRoot);

// Removes an archive that download saved, with its folder; failures are
// ignored.
void removeDownload(const std::string& archivePath);

// The archive's file name: the last component of the address's path, or
// "Vantora-mac.zip" when that is empty or would name a folder.
std::string archiveName(const std::string& url);

}  // namespace vantora::AppUpdate
