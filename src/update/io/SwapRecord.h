#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

// What an update swap did to the installed copy, kept in the support folder
// so that a later start, whichever copy it is, can finish or undo it: the
// private folder the new copy was staged in, where the copy that is not in
// place lies, and which folder (device and inode) each copy is.
namespace vantora::AppUpdate {

// A folder as it was when recorded; a folder of that path made since is
// another folder, even where it reuses the inode number: its birth time, in
// nanoseconds where the file system keeps one (else 0), tells them apart.
struct FolderId {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    std::uint64_t born = 0;

    bool operator==(const FolderId&) const = default;
};

// The folder at the path as it is now (never following a link at its end),
// or nothing when there is no folder there.
std::optional<FolderId> identify(const std::string& path);
// Whether the path still holds the very folder recorded.
bool isStill(const FolderId& folder);
// Removes the folder with everything in it, only when the path still holds
// the folder recorded; failures are ignored.
void removeIfStill(const FolderId& folder);

struct SwapRecord {
    enum class State {
        // The staging folder exists; the installed copy is untouched.
        staged,
        // The swap is about to happen or has happened: which, the target's
        // folder tells.
        pending,
        // The new copy has started once and has not yet shown that it works.
        trying,
        // The new copy has run normally; the old one may go.
        confirmed,
        // The new copy failed and the old one was put back in its place.
        undone,
    };

    State state = State::staged;
    FolderId staging;
    // Where the installed copy lives.
    std::string target;
    // The copy that was in place before the swap, and the staged new one.
    FolderId oldCopy;
    FolderId newCopy;
    std::string oldVersion;
    std::string newVersion;

    bool operator==(const SwapRecord&) const = default;
};

// The record's file in the support folder.
inline constexpr const char* swapRecordFileName = "update-swap";
std::string swapRecordFile();

// The record at path, or nothing when there is none or it cannot be read
// whole (a file that is too large or malformed counts as none).
std::optional<SwapRecord> readSwapRecord(const std::string& path);
// Writes the record atomically; false when it could not be written. A path
// or version with a line break in it cannot be recorded.
bool writeSwapRecord(const std::string& path, const SwapRecord& record);
void removeSwapRecord(const std::string& path);

}  // namespace vantora::AppUpdate
