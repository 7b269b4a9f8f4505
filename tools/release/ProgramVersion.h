#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// What the bundle's program says about itself.
namespace vantora::Release {

// How long the program may take to answer.
inline constexpr std::chrono::milliseconds programAnswerLimit{60000};

// The version the program reports for itself, or nothing when it does not
// say so within the limit (it is then killed). It is asked through
// --verify-manifest on an empty file, whose report names the running version;
// a mode that reports only the version belongs here once the program has one.
std::optional<std::string> programVersion(const std::string& program, const std::string& emptyFile,
                                          std::chrono::milliseconds limit = programAnswerLimit);

// The V of the report's line "  a client on V is not ...", or nothing.
std::optional<std::string> versionInReport(std::string_view report);

}  // namespace vantora::Release
