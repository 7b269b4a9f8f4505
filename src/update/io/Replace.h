#pragma once

#include "base/Paths.h"
#include "update/io/InstalledCopy.h"

#include <string>
#include <string_view>

// Swapping the verified bundle in for the running one, restarting it, and
// clearing up at the next start.
namespace vantora::AppUpdate {

struct ReplaceResult {
    bool ok = false;
    std::string message;
};

// Moves the running copy aside (target + ".replace"), puts the new bundle in
// its place, and puts the old one back when that fails.
ReplaceResult replace(const std::string& target, const std::string& source);

// Starts the bundle's program 1.2 seconds from now through /bin/sh, without
// waiting, so it outlives this quitting process.
void relaunch(const std::string& bundle);
// The shell command relaunch runs.
std::string relaunchCommand(const std::string& bundle);
// The text in single quotes, each single quote written as '\''.
std::string shellQuote(std::string_view text);

// Removes the staging folder and the aside copy; failures are ignored.
void cleanLeftovers(const std::string& stagingDir = Paths::updateStaging(), const std::string& bundle = bundlePath());

}  // namespace vantora::AppUpdate
