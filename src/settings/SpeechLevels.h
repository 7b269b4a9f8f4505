#pragma once

#include <array>
#include <string_view>

// The values the settings allow for spoken feedback and text size, with the
// labels the settings screen shows for them.
namespace vantora::C {

inline constexpr std::string_view speechAll = "all";
inline constexpr std::string_view speechEssential = "essential";
inline constexpr std::string_view speechNone = "none";
inline constexpr std::array<std::string_view, 3> speechLevels = {speechAll, speechEssential, speechNone};
inline constexpr std::array<std::string_view, 3> speechLabels = {
    "Everything, including confirmations and hints",
    "Only what I cannot hear or read for myself",
    "Nothing: let my screen reader do all of it",
};
inline constexpr std::array<std::string_view, 3> speechShortLabels = {
    "Everything",
    "Only what I cannot hear or read",
    "Nothing",
};
inline constexpr std::string_view defaultSpeechLevel = speechAll;
inline constexpr std::array<std::string_view, 4> textSizes = {"Small", "Medium", "Large", "Extra large"};

}  // namespace vantora::C
