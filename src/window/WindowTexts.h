#pragma once

#include <string_view>

// The sentences and names the window shows or says itself.
namespace vantora::WindowTexts {

inline constexpr std::string_view whereYouAre = "Where you are";
inline constexpr std::string_view status = "Status";
inline constexpr std::string_view card = "Card";
inline constexpr std::string_view copied = "Copied.";
inline constexpr std::string_view filterPrefix = "Filter: ";
inline constexpr std::string_view oneMatch = "match";
inline constexpr std::string_view manyMatches = "matches";
inline constexpr std::string_view noMatchesFor = "No matches for ";
inline constexpr std::string_view nothingHere = "Nothing here";
inline constexpr std::string_view positionJoin = " of ";
inline constexpr std::string_view music = "Music ";
inline constexpr std::string_view sound = "   Sound ";
inline constexpr std::string_view typeToNarrow = "Type to narrow the list. ";
inline constexpr std::string_view backToList = "Back to the list. ";
inline constexpr std::string_view nothingOnCard = "Nothing on the card yet. Choose a row that reads something out.";

}  // namespace vantora::WindowTexts
