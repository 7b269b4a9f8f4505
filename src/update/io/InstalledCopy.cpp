#include "update/io/InstalledCopy.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace vantora::AppUpdate {

std::string bundlePath() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return program.parent_path().string();
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
    return {};
}

bool isInstalledCopy(const std::string& bundle, const std::string& home) {
    const auto startsWith = [&](const std::string& prefix) { return bundle.rfind(prefix, 0) == 0; };
    if (startsWith(systemApplications)) return true;
    return !home.empty() && startsWith(home + userApplications);
}

bool isInstalledCopy() { return isInstalledCopy(bundlePath(), homeFolder()); }

}  // namespace vantora::AppUpdate
