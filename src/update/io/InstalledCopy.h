#pragma once

#include <string>

// Where the running copy lives. On Linux the application bundle is the
// self-contained folder (Vantora.app/) that holds the program and its resources.
namespace vantora::AppUpdate {

// The name of the program inside a bundle, and the bundle's own name.
inline constexpr const char* programName = "vantora";
inline constexpr const char* bundleName = "Vantora.app";

// The running bundle as /proc/self/exe names it now: the folder that holds
// the running program.
std::string bundlePath();

// The Linux counterparts of the two Applications folders: a copy for every
// user in "/opt", one for a single user in "<home>/Applications".
inline constexpr const char* systemApplications = "/opt";
inline constexpr const char* userApplications = "/Applications";

// True only for a program whose real path is "/opt/Vantora.app/vantora" or
// "<real path of home/Applications>/Vantora.app/vantora": anything else
// (a build folder, a folder shared with other programs) is not a bundle the
// update may move aside. An empty realUserApplications matches nothing.
bool isInstalledProgram(const std::string& realProgram, const std::string& realUserApplications);

// The running copy as found once at start. After an update has swapped the
// bundle, /proc/self/exe names the folder the old copy was moved to, so the
// paths are never read again later.
struct RunningCopy {
    std::string program;  // the program's real path; empty when it cannot be resolved
    std::string bundle;   // the folder that holds it
    bool installed = false;

    // The copy whose program is at the path (symbolic links resolved), for
    // the user whose home folder is given.
    static RunningCopy at(const std::string& programPath, const std::string& home);
    static RunningCopy ofThisProcess(const std::string& home);
};

}  // namespace vantora::AppUpdate
