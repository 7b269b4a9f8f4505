#pragma once

#include "base/Identity.h"

#include <string>
#include <string_view>

// The sentences the application shell says or shows itself, and the titles
// of its menus.
namespace vantora::ShellTexts {

inline std::string couldNotStart() { return std::string(C::appName) + " could not start"; }
inline constexpr std::string_view settingsBackToStart = " Settings are back to how they started.";
inline constexpr std::string_view functionKeys =
    "The function keys on this Mac are set to brightness and volume, so F1 to F7 need Fn held. Every one of them is "
    "also in the menu bar with a Command key.";
inline constexpr std::string_view goodbye = "Goodbye.";
inline std::string voiceOverOn() {
    return "VoiceOver is on. " + std::string(C::appName) + " will leave the lists to VoiceOver.";
}
inline std::string voiceOverOff() {
    return "VoiceOver is off. " + std::string(C::appName) + " will speak with the Mac voice.";
}
inline std::string soundLost() {
    return "The sounds and music stopped and could not be started again. Quit and open " + std::string(C::appName) +
           " to try again.";
}
inline std::string customSoundsFailed(const std::string& listed) {
    return "A sound in your custom sounds folder could not be loaded: " + listed +
           ". Sounds need to be a kind the Mac can play, such as WAV, M4A or Ogg Vorbis.";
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
inline constexpr std::string_view switchVoiceNowVoiceOver = "Switch Voice (now VoiceOver)";
inline constexpr std::string_view switchVoiceNowSystemVoice = "Switch Voice (now the Mac voice)";
inline constexpr std::string_view undo = "Undo";
inline constexpr std::string_view redo = "Redo";
inline constexpr std::string_view cut = "Cut";
inline constexpr std::string_view copy = "Copy";
inline constexpr std::string_view paste = "Paste";
inline constexpr std::string_view deleteItem = "Delete";
inline constexpr std::string_view selectAll = "Select All";
}  // namespace Menu

}  // namespace vantora::ShellTexts
