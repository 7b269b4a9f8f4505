#pragma once

#include <string>
#include <string_view>

// Who the program is: its name, version, support address, bundle identifier
// update feed and web site. The last four are build settings.
namespace vantora::C {

inline constexpr std::string_view appName = "Vantora";
inline constexpr std::string_view appVersion = "2.1.0";
std::string supportEmail();
std::string bundleID();
std::string updateFeed();
std::string webSiteName();

}  // namespace vantora::C
