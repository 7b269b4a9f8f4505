#pragma once

#include "update/Problem.h"
#include "update/io/InstalledCopy.h"
#include "update/io/SwapRecord.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <system_error>

// Staging the verified bundle beside the running one, swapping the two,
// and restarting the program.
namespace vantora::AppUpdate {

// Makes a private folder (mode 0700) beside the target, on the same file
// system, named "." + the target's name + ".update-" + six letters.
Result<FolderId> makeStagingFolder(const std::string& target);

// Flushes every file and folder under folder, and folder itself, to disk.
std::error_code syncTree(const std::string& folder);

// Swaps the two folders in one step where the file system can; where it
// refuses, in three renames that put b's folder at a before a's goes to b
// (a's parent must be private to this program). Flushes both parents.
std::error_code exchangeFolders(const std::string& a, const std::string& b);
// The three renames alone.
std::error_code exchangeByRenames(const std::string& a, const std::string& b);

// Swaps the staged bundle in for the running one; the running copy ends up
// at the staged bundle's path. Gives "Updated in place." when it worked;
// when it did not, nothing has changed.
Result<std::string> replace(const std::string& target, const std::string& staged);

// How long the trial run of a new copy may take.
inline constexpr std::chrono::milliseconds trialLimit{6000};

// What "--trial-run" prints, followed by a space and the program's version.
inline constexpr std::string_view trialRunToken = "vantora-trial-run";
std::string trialRunLine(std::string_view version);
// The version a trial run's whole output names, or nothing when the output
// is not exactly one trial-run line.
std::optional<std::string> trialRunVersion(std::string_view output);

// Succeeds when the bundle's program is there, may be run, and its trial run
// (--trial-run, which needs no display and no other copy gone) ends well
// within the limit and says it is the version expected; otherwise the
// problem says why the program cannot be started. Blocks for up to the limit;
// never call it on the main thread.
Result<void> trialRun(const std::string& bundle, const std::string& version,
                      std::chrono::milliseconds limit = trialLimit);

// Starts the bundle's program through /bin/sh 1.2 seconds from now and once
// this process has ended (only one copy may run), without waiting, so it
// outlives this quitting process. Its environment says it was relaunched.
// The problem says why it could not.
Result<void> relaunch(const std::string& bundle);
// The shell command relaunch runs: it waits for the process waitFor to end.
std::string relaunchCommand(const std::string& bundle, pid_t waitFor);
// The text in single quotes, each single quote written as '\''.
std::string shellQuote(std::string_view text);

}  // namespace vantora::AppUpdate
