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
// The name of this platform's signed feed, both on the update host and as the
// release tool writes it; a Linux program never reads another platform's feed.
inline constexpr std::string_view feedFileName = "vantora-linux.json";
std::string updateFeed();
std::string webSiteName();

}  // namespace vantora::C
