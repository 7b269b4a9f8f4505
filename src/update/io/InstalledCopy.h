#pragma once

#include <string>

// Where the running copy lives. On Linux the application bundle is the
// self-contained folder (Vantora.app/) that holds the program and its resources.
namespace vantora::AppUpdate {

// The name of the program inside a bundle.
inline constexpr const char* programName = "vantora";

// The running bundle: the folder that holds the running program.
std::string bundlePath();

// The Linux counterparts of the two Applications folders: a copy for every
// user under "/opt/", one for a single user under "<home>/Applications/".
inline constexpr const char* systemApplications = "/opt/";
inline constexpr const char* userApplications = "/Applications/";

// True when the bundle lies under "/opt/" or "<home>/Applications/"; only
// such a copy replaces itself.
bool isInstalledCopy(const std::string& bundle, const std::string& home);
bool isInstalledCopy();

// The user's home folder.
std::string homeFolder();

}  // namespace vantora::AppUpdate
