#pragma once

#include <chrono>
#include <optional>
#include <string>

// What the bundle's program says about itself.
namespace vantora::Release {

// How long the program may take to answer.
inline constexpr std::chrono::milliseconds programAnswerLimit{60000};

// The version the program's trial run (--trial-run, as the installer runs
// it) names, or nothing when the run does not end well within the limit (it
// is then killed) or does not name one.
std::optional<std::string> programVersion(const std::string& program,
                                          std::chrono::milliseconds limit = programAnswerLimit);

}  // namespace vantora::Release
