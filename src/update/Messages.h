#pragma once

#include "base/Words.h"

#include <string>
#include <string_view>

// Every sentence the update code gives the user, in one place.
namespace vantora::AppUpdate::Text {

inline constexpr std::string_view unreadable = "The update server sent something unreadable.";
inline constexpr std::string_view wrongKey =
    "The update was signed by the wrong key and was rejected. Nothing was changed.";
inline constexpr std::string_view newest = "You have the newest version.";
inline std::string available(std::string_view newVersion, std::string_view currentVersion) {
    return "Version " + std::string(newVersion) + " is available. You have " + std::string(currentVersion) + ".";
}

inline std::string feedNotPublished(const Words& words, std::string_view currentVersion) {
    return "The " + std::string(words.platformName) +
           " update feed has not been published yet, so there is nothing to check against. You have version " +
           std::string(currentVersion) + ".";
}
inline constexpr std::string_view unreachable =
    "The update server could not be reached. Check the internet connection and try again.";

inline constexpr std::string_view networkUnusable = "The network could not be used.";
inline constexpr std::string_view networkLibraryMissing = "The program's network library could not be loaded.";
inline constexpr std::string_view serverAnswered = "the server answered ";
inline constexpr std::string_view tooLarge = "the download was larger than expected";
inline constexpr std::string_view noData = "the server sent nothing";

inline constexpr std::string_view notAnAddress = "The update names a download address that is not an address.";
inline constexpr std::string_view downloadFailed = "The download failed. Check the internet connection and try again.";
inline constexpr std::string_view checksumMismatch =
    "The download did not match its signed checksum, so it was thrown away. Nothing was installed.";
inline constexpr std::string_view notSaved = "The download could not be saved. ";
inline std::string downloaded(std::string_view version) { return "Downloaded " + std::string(version) + "."; }

inline constexpr std::string_view unpackFailed = "the download could not be unpacked";
inline constexpr std::string_view noBundle = "there was no application inside the download";
inline constexpr std::string_view badSignature = "the unpacked application failed its code signature check";
inline constexpr std::string_view tooLargeToInstall = "the update is larger than any Vantora release";

inline constexpr std::string_view notMovedAside =
    "The copy you have could not be moved aside, so nothing has been changed. ";
inline constexpr std::string_view notWritten =
    "The update could not be written, so the copy you had has been put back. ";
inline constexpr std::string_view updatedInPlace = "Updated in place.";

// Why the new copy's program could not be started.
inline constexpr std::string_view programMissing = "The new copy has no program in it.";
inline constexpr std::string_view programNotRunnable = "The new copy's program is not allowed to run.";
inline std::string programNotRun(std::string_view reason) {
    return "The new copy's program could not be run: " + std::string(reason) + ".";
}
inline constexpr std::string_view programNoAnswer = "The new copy's program did not answer in time.";
inline constexpr std::string_view programFailed = "The new copy's program stopped with an error when tried.";
inline constexpr std::string_view programNoTrial = "The new copy's program did not say which version it is.";
inline std::string programOtherVersion(std::string_view reported, std::string_view expected) {
    return "The new copy's program says it is version " + std::string(reported) + ", not " + std::string(expected) +
           ".";
}

// Said instead of downloading when this copy may not replace itself.
inline std::string notInstalledCopy(const Words& words, std::string_view version, std::string_view siteName) {
    return std::string(words.notInstalled) + " Download version " + std::string(version) + " from " +
           std::string(siteName) + " instead.";
}

}  // namespace vantora::AppUpdate::Text
