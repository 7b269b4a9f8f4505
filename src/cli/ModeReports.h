#pragma once

#include "update/Manifest.h"

#include <string>
#include <string_view>
#include <vector>

// What the update command-line modes print, line by line, and their exit status.
namespace vantora::AppUpdate {

struct ModeReport {
    std::vector<std::string> lines;
    int status = 0;
};

// The report of an update check of the feed at feedURL.
ModeReport checkReport(std::string_view feedURL, const CheckResult& result);

// The verdict on a manifest file's bytes, as seen by a client on 0.0.0 and by
// one on currentVersion.
ModeReport verifyManifestReport(std::string_view bytes, std::string_view currentVersion,
                                const std::vector<std::string>& trustedKeys = trustedKeysB64());

// The report for a manifest file that could not be read.
ModeReport unreadableManifestReport(std::string_view path);

}  // namespace vantora::AppUpdate
