#pragma once

#include "base/Identity.h"
#include "base/Words.h"

#include <string>
#include <string_view>

// The sentences the application shell says or shows itself, and the titles
// of its menus. Those that name keys, voices or the screen reader come from
// the platform's words.
namespace vantora::ShellTexts {

inline std::string couldNotStart() { return std::string(C::appName) + " could not start"; }
inline std::string windowModuleUnusable() {
    return std::string(C::appName) + " could not start: its window library is missing or damaged.";
}
inline std::string noDisplay() { return std::string(C::appName) + " needs a desktop session: no display was found."; }
inline constexpr std::string_view settingsBackToStart = " Settings are back to how they started.";
inline constexpr std::string_view goodbye = "Goodbye.";
// Said once at launch when the program has no support folder to keep anything in.
inline std::string settingsNotKept(bool homeFolderFound) {
    return std::string(C::appName) +
           (homeFolderFound ? " cannot use its support folder" : " cannot find your home folder") +
           ", so your settings will not be kept.";
}
// Why a check for updates is not made without a support folder.
inline constexpr std::string_view noUpdatesWithoutSupportFolder =
    "Without a support folder it cannot update itself.";
inline std::string soundLost() {
    return "The sounds and music stopped and could not be started again. Quit and open " + std::string(C::appName) +
           " to try again.";
}
inline std::string bundledSoundsFailed(const std::string& listed) {
    return "A sound that comes with the app could not be loaded: " + listed + ". Reinstall the app.";
}

namespace Menu {
inline constexpr std::string_view edit = "Edit";
inline constexpr std::string_view file = "File";
inline constexpr std::string_view go = "Go";
inline constexpr std::string_view explore = "Explore";
inline constexpr std::string_view speech = "Speech";
inline constexpr std::string_view sound = "Sound";
inline constexpr std::string_view view = "View";
inline constexpr std::string_view window = "Window";
inline constexpr std::string_view help = "Help";
inline std::string hide() { return "Hide " + std::string(C::appName); }
inline std::string quit() { return "Quit " + std::string(C::appName); }
inline constexpr std::string_view closeWindow = "Close Window";
inline constexpr std::string_view minimize = "Minimize";
inline constexpr std::string_view zoom = "Zoom";
inline constexpr std::string_view spokenFeedback = "Spoken Feedback from the App";
inline std::string switchVoice(const Words& words, bool screenReaderMode) {
    return "Switch Voice (now " + words.voiceInUse(screenReaderMode) + ")";
}
inline constexpr std::string_view undo = "Undo";
inline constexpr std::string_view redo = "Redo";
inline constexpr std::string_view cut = "Cut";
inline constexpr std::string_view copy = "Copy";
inline constexpr std::string_view paste = "Paste";
inline constexpr std::string_view deleteItem = "Delete";
inline constexpr std::string_view selectAll = "Select All";
}  // namespace Menu

}  // namespace vantora::ShellTexts
