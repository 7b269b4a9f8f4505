#pragma once

#include "base/Identity.h"
#include "base/Words.h"
#include "update/io/Fetch.h"
#include "update/Manifest.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The update check: fetch the signed feed and judge it.
namespace vantora::AppUpdate {

// The feed address: always this platform's feed on the publisher's update host.
std::string manifestURL();

// Where the feed comes from and whom it must be signed by. The program uses
// the defaults; tests point it at a local server with throwaway keys.
struct Feed {
    std::string url = manifestURL();
    std::vector<std::string> trustedKeys = trustedKeysB64();
    Transport transport;
};

// Never throws: every failure becomes the result's problem, in the words given.
CheckResult check(const Words& words, std::string_view currentVersion = C::appVersion, const Feed& feed = {});

// Checks when forced, or for an installed copy when a check is due. The
// record is stamped before fetching, so it notes the attempt whatever comes.
// A forced check gives whatever it found; an automatic one only a newer
// version, and nothing when it was not due, found none or failed.
std::optional<CheckResult> autoCheck(const Words& words, const std::string& dir, bool force, int intervalHours,
                          bool installed, const Feed& feed = {});

}  // namespace vantora::AppUpdate
