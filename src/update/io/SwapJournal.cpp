/*
 * Carries an update through staging, swap, first run and clean-up, writing the record ahead of the
 * swap and ahead of the trial. beginStaging and swapRecorded take it from staged to pending; at a
 * later start recoverAtStart moves it to trying or puts the old copy back, and confirmSwap or
 * undoSwap ends the trial. sweepAfterSwap clears up what is left. The steps after beginStaging
 * read the record afresh and check which folders lie where, so the file and the folders are the
 * state they share.
 */
#include "update/io/SwapJournal.h"

#include "update/Messages.h"
#include "update/io/Replace.h"

#include <cstring>

namespace vantora::AppUpdate {
namespace {

using State = SwapRecord::State;

// Whether the path holds the folder recorded as copy, wherever that was.
bool holds(const std::string& path, const FolderId& copy) {
    // The recorded path is left out of the comparison because a swap moves the folder, while its
    // device, inode and birth time stay the same.
    const auto now = identify(path);
    return now && now->device == copy.device && now->inode == copy.inode && now->born == copy.born;
}

// After a swap the old copy lies where the new one was staged, so both places are checked.
bool newCopyInPlace(const SwapRecord& record) {
    return holds(record.target, record.newCopy) && holds(record.newCopy.path, record.oldCopy);
}

bool oldCopyInPlace(const SwapRecord& record) { return holds(record.target, record.oldCopy); }

std::unexpected<Problem> notRecorded() {
    return std::unexpected(Problem{Problem::Kind::notMovedAside, std::string(Text::notMovedAside) +
                                                                     std::strerror(EIO)});
}

bool isInside(const std::string& path, const std::string& folder) { return path.starts_with(folder + "/"); }

}  // namespace

Result<FolderId> beginStaging(const std::string& recordFile, const std::string& target) {
    auto staging = makeStagingFolder(target);
    if (!staging) return staging;
    SwapRecord record;
    record.staging = *staging;
    // sweepAfterSwap finds a staging folder only through the record, so one that could not be
    // recorded goes at once.
    if (!writeSwapRecord(recordFile, record)) {
        removeIfStill(*staging);
        return std::unexpected(Problem{Problem::Kind::fileSystem, std::strerror(EIO)});
    }
    return staging;
}

Result<std::string> swapRecorded(const std::string& recordFile, const std::string& target, const std::string& staged,
                                 const std::string& oldVersion, const std::string& newVersion) {
    auto record = readSwapRecord(recordFile);
    const auto oldCopy = identify(target);
    const auto newCopy = identify(staged);
    if (!record || record->state != State::staged || !isStill(record->staging) ||
        !isInside(staged, record->staging.path) || !oldCopy || !newCopy) {
        return notRecorded();
    }
    record->state = State::pending;
    record->target = target;
    record->oldCopy = *oldCopy;
    record->newCopy = *newCopy;
    record->oldVersion = oldVersion;
    record->newVersion = newVersion;
    // Pending must be on disk before the folders move: after a power cut on either side of the
    // swap, the folder at the target shows whether it took place.
    if (!writeSwapRecord(recordFile, *record)) return notRecorded();
    return replace(target, staged);
}

AtStart recoverAtStart(const std::string& recordFile, const std::string& bundle) {
    auto record = readSwapRecord(recordFile);
    if (!record || record->state == State::staged || record->state == State::confirmed || record->target != bundle) {
        return {};
    }
    const AtStart found{.oldVersion = record->oldVersion, .newVersion = record->newVersion};
    if (record->state == State::pending && newCopyInPlace(*record)) {
        record->state = State::trying;
        // Written before the new copy runs on, so that a second start finding trying knows the
        // first never confirmed.
        if (!writeSwapRecord(recordFile, *record)) return {};
        AtStart trying = found;
        trying.kind = AtStart::Kind::trying;
        return trying;
    }
    if (record->state == State::trying && newCopyInPlace(*record)) {
        if (!undoSwap(recordFile, bundle)) return {};
        AtStart restart = found;
        restart.kind = AtStart::Kind::restartOld;
        return restart;
    }
    // Trying with the old copy in place means the folders were put back but the undone state did
    // not reach the disk.
    if ((record->state == State::trying || record->state == State::undone) && oldCopyInPlace(*record)) {
        AtStart undone = found;
        undone.kind = AtStart::Kind::undone;
        return undone;
    }
    return {};
}

bool undoSwap(const std::string& recordFile, const std::string& bundle) {
    auto record = readSwapRecord(recordFile);
    if (!record || record->state != State::trying || record->target != bundle || !newCopyInPlace(*record)) return false;
    // The staging path comes first because exchangeFolders needs its first argument's parent to be
    // private. A set error code means failure.
    if (exchangeFolders(record->newCopy.path, record->target)) return false;
    record->state = State::undone;
    writeSwapRecord(recordFile, *record);
    return true;
}

void confirmSwap(const std::string& recordFile, const std::string& bundle) {
    auto record = readSwapRecord(recordFile);
    if (!record || record->state != State::trying || record->target != bundle || !newCopyInPlace(*record)) return;
    record->state = State::confirmed;
    writeSwapRecord(recordFile, *record);
}

// The staging folder goes once it holds nothing needed: the new copy never
// went in or was undone (the old copy is in place), or has confirmed. Where
// the copies lie otherwise than recorded, everything stays.
void sweepAfterSwap(const std::string& recordFile) {
    const auto record = readSwapRecord(recordFile);
    if (!record) return;
    // The last case covers a pending swap that never happened as well as trying and undone.
    const bool done = record->state == State::staged ||
                      (record->state == State::confirmed && holds(record->target, record->newCopy)) ||
                      (record->state != State::confirmed && oldCopyInPlace(*record));
    if (!done) return;
    // The folder goes before the record, so a stop between the two still leaves its name on file.
    removeIfStill(record->staging);
    removeSwapRecord(recordFile);
}

}  // namespace vantora::AppUpdate
