#pragma once

#include <string>
#include <string_view>

// Who the program is: its name, version, support address, bundle identifier
// and update feed. The last three are build settings.
namespace vantora::C {

inline constexpr std::string_view appName = "Vantora";
inline constexpr std::string_view appVersion = "2.1.0";
std::string supportEmail();
std::string bundleID();
std::string updateFeed();

}  // namespace vantora::C
