#pragma once

#include "base/Words.h"

#include <optional>
#include <string>
#include <vector>

// The update command-line modes: print a report and give the exit status.
namespace vantora::UpdateModes {

// --check-updates: checks the feed for the running version.
int checkUpdates(const Words& words);

// The path after the first "--verify-manifest", or nothing when the option is
// missing or is the last argument.
std::optional<std::string> manifestPath(const std::vector<std::string>& arguments);

// --verify-manifest PATH: the verdict on a manifest file.
int verifyManifest(const std::string& path);

// --trial-run: what the update installer runs to try a new copy; prints the
// trial line with this program's version and needs no display.
int trialRun();

}  // namespace vantora::UpdateModes
