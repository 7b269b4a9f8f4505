#pragma once

namespace vantora::AppUpdate {

// Whether this copy may replace itself with a download, or why not. Only a
// replaceable copy downloads anything.
enum class Replaceability {
    replaceable,
    // Not the bundle in one of the two applications folders.
    notInstalled,
    // Installed by the system's package manager, which updates it.
    packageManaged,
    // This user cannot change the folder that holds the bundle.
    forEveryUser,
    // The bundle or a folder above it can be changed by others.
    writableByOthers,
    // Running as root for another user's home folder.
    rootWithOtherHome,
};

}  // namespace vantora::AppUpdate
