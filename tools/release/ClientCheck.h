#pragma once

#include "release/Release.h"

#include <optional>
#include <string>

// A made release checked as a client checks it, before it is published.
namespace vantora::Release {

// Nothing when a client would take the release: the feed is within the
// client's limit, verifies with its trusted keys and announces this archive
// at the request's version and address; the archive is within the download
// limit, unpacks (into stagingDir) and its bundle listing verifies. Otherwise
// what failed, as a phrase.
std::optional<std::string> checkAsClient(const std::string& archive, const std::string& feed, const Request& request,
                                         const std::string& stagingDir, const ClientLimits& client);

}  // namespace vantora::Release
