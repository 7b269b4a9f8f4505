#pragma once

#include "update/Problem.h"
#include "update/io/SwapRecord.h"

#include <string>

// An update swap kept in step with its record, from staging to the moment the
// new copy has shown it works, so that a power cut, a kill or a new copy that
// fails at any point leaves a working copy in place and nothing unnamed is
// ever removed.
namespace vantora::AppUpdate {

// Makes the private staging folder beside the target and records it before
// anything is written into it.
Result<FolderId> beginStaging(const std::string& recordFile, const std::string& target);

// Records both copies, then swaps the staged bundle (inside the recorded
// staging folder) in for the target. The old copy stays in the staging
// folder until the new one has confirmed.
Result<std::string> swapRecorded(const std::string& recordFile, const std::string& target, const std::string& staged,
                                 const std::string& oldVersion, const std::string& newVersion);

// What a start of the copy at bundle learns from the record.
struct AtStart {
    enum class Kind {
        // Nothing to do for this start.
        none,
        // This is the new copy's first run: it confirms once it has run
        // normally, and puts the old copy back when it fails before that.
        trying,
        // A new copy had failed and this, the old copy, is back: say so.
        undone,
        // This start found a new copy that never confirmed and put the old
        // one back: start the copy at the bundle's path and end.
        restartOld,
    };
    Kind kind = Kind::none;
    std::string oldVersion;
    std::string newVersion;
};
// Decides, and moves folders only to put an old copy back; removes nothing.
AtStart recoverAtStart(const std::string& recordFile, const std::string& bundle);

// The new copy failed before confirming: puts the old copy back in its place.
// False when the record does not name the copies as they lie.
bool undoSwap(const std::string& recordFile, const std::string& bundle);

// The new copy has run normally.
void confirmSwap(const std::string& recordFile, const std::string& bundle);

// Removes what the record names once nothing may need it any more (the
// staging folder with the copy that is not in place) and then the record.
void sweepAfterSwap(const std::string& recordFile);

}  // namespace vantora::AppUpdate
