#pragma once

#include "update/Problem.h"
#include "update/io/InstalledCopy.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// Swapping the verified bundle in for the running one, restarting it, and
// clearing up at the next start.
namespace vantora::AppUpdate {

// Moves the running copy aside (target + ".replace"), puts the new bundle in
// its place, and puts the old one back when that fails. Gives "Updated in
// place." when it worked.
Result<std::string> replace(const std::string& target, const std::string& source);

// How long the trial run of a new copy may take.
inline constexpr std::chrono::milliseconds trialLimit{6000};

// Succeeds when the bundle's program is there, may be run, and its trial run
// (--dump-keys, which needs no display and no other copy gone) ends well
// within the limit; otherwise the problem says why the program cannot be
// started. Blocks for up to the limit; never call it on the main thread.
Result<void> trialRun(const std::string& bundle, std::chrono::milliseconds limit = trialLimit);

// Starts the bundle's program through /bin/sh 1.2 seconds from now and once
// this process has ended (only one copy may run), without waiting, so it
// outlives this quitting process. The problem says why it could not.
Result<void> relaunch(const std::string& bundle);
// The shell command relaunch runs: it waits for the process waitFor to end.
std::string relaunchCommand(const std::string& bundle, pid_t waitFor);
// The text in single quotes, each single quote written as '\''.
std::string shellQuote(std::string_view text);

// Removes the staging folder and the aside copy; failures are ignored.
void cleanLeftovers(const std::string& stagingDir, const std::string& bundle);

}  // namespace vantora::AppUpdate
