#pragma once

#include "update/Problem.h"
#include "update/TrustedKeys.h"
#include "update/io/ZipExtract.h"

#include <optional>
#include <string>
#include <vector>

namespace vantora::AppUpdate {

// Unpacks the archive into stagingDir/<version> ("new" for an empty version),
// flushes it to disk, finds the bundle in it and checks the bundle's signature. An archive past
// the limits is tooLarge, and what it had written is removed at once. A
// problem's sentence is a lower-case phrase that fits "The download was fine
// but …": the refused archive, the missing bundle, the failed signature, the
// size, or the file system's own words.
Result<std::string> unpack(const std::string& zipPath, const std::string& version,
                                                  const std::string& stagingDir,
                                                  const std::vector<std::string>& trustedKeys = trustedKeysB64(),
                                                  const ZipExtract::Limits& limits = {});

// The folder name for a version: the version itself, or "new" when it is
// empty or could name another folder.
std::string unpackFolderName(const std::string& version);

// The first entry ending in ".app" in ascending name order; with depth 1 also
// the top level of each subfolder.
std::optional<std::string> findApp(const std::string& folder, int depth);

}  // namespace vantora::AppUpdate
