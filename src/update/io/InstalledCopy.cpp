#include "update/io/InstalledCopy.h"

#include <filesystem>

namespace vantora::AppUpdate {
namespace {

namespace fs = std::filesystem;

std::string realPath(const std::string& path) {
    std::error_code error;
    const auto resolved = fs::canonical(path, error);
    return error ? std::string() : resolved.string();
}

std::string programIn(const std::string& applications) {
    return applications + "/" + bundleName + "/" + programName;
}

}  // namespace

std::string bundlePath() {
    std::error_code error;
    const auto program = fs::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return program.parent_path().string();
}

bool isInstalledProgram(const std::string& realProgram, const std::string& realUserApplications) {
    if (realProgram == programIn(systemApplications)) return true;
    return !realUserApplications.empty() && realProgram == programIn(realUserApplications);
}

RunningCopy RunningCopy::at(const std::string& programPath, const std::string& home) {
    RunningCopy copy;
    copy.program = realPath(programPath);
    if (copy.program.empty()) return copy;
    copy.bundle = fs::path(copy.program).parent_path().string();
    const std::string applications = home.empty() ? std::string() : realPath(home + userApplications);
    copy.installed = isInstalledProgram(copy.program, applications);
    return copy;
}

// The kernel's link resolves to the program's file as it is now, so a
// program started through a symbolic link is found where it really lies.
RunningCopy RunningCopy::ofThisProcess(const std::string& home) { return at("/proc/self/exe", home); }

}  // namespace vantora::AppUpdate
