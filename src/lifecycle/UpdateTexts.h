#pragma once

#include <string>
#include <string_view>

// What the update dialogs show and the update flow says around them. The
// dialogs and the spoken lines share their sentences; only the breaks
// between sentences differ, so each sentence is made in one place and the
// caller chooses the break.
namespace vantora::UpdateTexts {

inline std::string hasUpdate(std::string_view product) { return std::string(product) + " has an update."; }
inline std::string versionAvailable(std::string_view newVersion, std::string_view current) {
    return "Version " + std::string(newVersion) + " is available. You have version " + std::string(current) + ".";
}
inline constexpr std::string_view chooseUpdateButton = "Choose the Update button to download and install it.";
inline constexpr std::string_view chooseUpdateSpoken = "Choose Update to get it.";
inline constexpr std::string_view whatIsNew = "What is new:";

inline std::string couldNotCheck(std::string_view product) {
    return std::string(product) + " could not check for updates.";
}
inline std::string upToDate(std::string_view product) { return "Hey, " + std::string(product) + " is up to date."; }
inline std::string newestOne(std::string_view current) {
    return "You have version " + std::string(current) + ", which is the newest one.";
}

inline constexpr std::string_view stillChecking = "Still checking.";
inline constexpr std::string_view checking = "Checking for a new version.";
inline constexpr std::string_view notNow = "Not now. Help, check for updates, when you are ready.";
inline constexpr std::string_view stillDownloading = "Still downloading.";
inline constexpr std::string_view downloading = "Downloading. This may take a moment.";
inline constexpr std::string_view downloadUnfinished = "The download did not finish. ";
inline std::string unpackFailed(std::string_view description) {
    return "The download was fine but " + std::string(description) + ". Nothing has been changed.";
}
inline std::string installing(std::string_view product) {
    return "Installing. " + std::string(product) + " will close.";
}
inline std::string notStarted(std::string_view product) {
    return "The new version could not be started, so " + std::string(product) + " stays open. ";
}
// Said at the start of the old copy after a new one failed and was undone.
inline std::string updateUndone(std::string_view newVersion, std::string_view product, std::string_view oldVersion) {
    return "The update to version " + std::string(newVersion) + " did not start, so " + std::string(product) +
           " went back to version " + std::string(oldVersion) + ".";
}

// Said instead of downloading when this copy may not replace itself.
inline constexpr std::string_view packageManaged =
    "This copy was installed by the system's package manager, so it cannot replace itself. "
    "The package manager updates it.";
inline std::string forEveryUser(std::string_view newVersion) {
    return "This copy is installed for every user, so it cannot replace itself. An administrator can update it to "
           "version " + std::string(newVersion) + ".";
}
inline constexpr std::string_view writableByOthers =
    "This copy is in a folder that other users can change, so it will not replace itself. "
    "Let only its owner change that folder, then check again.";
inline std::string rootWithOtherHome(std::string_view product) {
    return std::string(product) + " is running as root for another user, so it will not replace itself. "
           "Check for updates without sudo.";
}

// Dialog titles, buttons and the read-only text's accessible name.
inline constexpr std::string_view updateTitle = "Update";
inline constexpr std::string_view failedTitle = "Update failed";
inline constexpr std::string_view updateButton = "Update";
inline constexpr std::string_view notNowButton = "Not now";
inline constexpr std::string_view okButton = "OK";
inline constexpr std::string_view messageName = "Message";

}  // namespace vantora::UpdateTexts
