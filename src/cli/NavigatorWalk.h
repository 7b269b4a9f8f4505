#pragma once

#include <optional>
#include <string>

namespace vantora {

class StateData;

// Walks a navigator, as a user would with Return and Escape, through every
// screen: regions, an entry with its cities and facts, the quiz to its
// results, a comparison, settings, help and the quit screen; every sound it
// plays must be one of the program's sounds. The settings
// file lives at settingsPath. Nothing when every screen was reached and
// spoke; otherwise what went wrong, as a sentence.
std::optional<std::string> walkEveryScreen(const StateData& data, const std::string& settingsPath);

}  // namespace vantora
