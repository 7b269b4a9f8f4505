#pragma once

#include "update/Replaceability.h"
#include "update/io/InstalledCopy.h"

#include <string>
#include <sys/types.h>
#include <vector>

// Whether this user may replace the running copy, decided before anything is
// downloaded: a swap that would fail, or one that others could tamper with,
// is not begun.
namespace vantora::AppUpdate {

// Where dpkg keeps the file list of each installed package.
inline constexpr const char* dpkgInfoFolder = "/var/lib/dpkg/info";
inline constexpr const char* packageName = "vantora";

// What the decision rests on, gathered from the system at one moment.
struct ReplaceFacts {
    bool installed = false;
    bool packageListed = false;
    bool rootWithOtherHome = false;
    // The folder that holds the bundle, as this user may change it.
    bool parentWritable = false;
    // The modes of the bundle and of every folder above it, up to "/".
    std::vector<mode_t> folderModes;
};

Replaceability judge(const ReplaceFacts& facts);

// Writable by group or others, and not protected by the sticky bit.
bool writableByOthers(mode_t mode);
// Root with a home folder that is not root's own, as sudo leaves it.
bool rootWithOtherHome(uid_t effectiveUser, uid_t homeOwner, bool sudoUserSet);
// Only a list that root owns and no one else can change tells the truth.
bool trustedPackageList(uid_t owner, mode_t mode);

// Whether the package's list in infoFolder names the program.
bool packageLists(const std::string& infoFolder, const std::string& program);

// Decides for the running copy now.
Replaceability replaceability(const RunningCopy& copy, const std::string& home,
                              const std::string& infoFolder = dpkgInfoFolder);

}  // namespace vantora::AppUpdate
