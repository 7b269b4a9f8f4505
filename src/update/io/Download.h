#pragma once

#include "update/io/Fetch.h"
#include "update/Manifest.h"

#include <optional>
#include <string>

namespace vantora::AppUpdate {

std::string systemTempFolder();

struct DownloadResult {
    std::optional<std::string> path;  // the archive on disk, when it worked
    std::string message;
};

// Fetches the archive the manifest names, checks it against the signed
// checksum before anything touches the disk, then saves it in a new private
// folder "vantora-update-XXXXXXXX" under tempRoot.
DownloadResult download(const Info& info, const Transport& transport = {},
                        const std::string& tempRoot = systemTempFolder());

// The archive's file name: the last component of the address's path, or
// "Vantora-mac.zip" when that is empty or would name a folder.
std::string archiveName(const std::string& url);

}  // namespace vantora::AppUpdate
