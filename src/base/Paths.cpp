#include "base/Paths.h"

#include "base/Identity.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vantora::Paths {
namespace {

std::string& dataOverride() {
    static std::string path;
    return path;
}

std::string& resourceOverride() {
    static std::string path;
    return path;
}

std::string homeDir() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/tmp";
}

// The XDG data folder: $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share.
std::string userDataRoot() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') return xdg;
    return join(join(homeDir(), ".local"), "share");
}

}  // namespace

std::string join(const std::string& base, const std::string& component) {
    std::string left = base;
    while (left.size() > 1 && left.back() == '/') left.pop_back();
    std::string::size_type start = 0;
    while (start < component.size() && component[start] == '/') ++start;
    std::string right = component.substr(start);
    while (!right.empty() && right.back() == '/') right.pop_back();
    if (right.empty()) return left;
    if (left.empty()) return right;
    if (left == "/") return left + right;
    return left + "/" + right;
}

std::string dataDir() {
    if (!dataOverride().empty()) return dataOverride();
    return join(userDataRoot(), std::string(C::appName));
}

std::string settingsFile() { return join(dataDir(), "settings.json"); }
std::string crashLog() { return join(dataDir(), "crash.log"); }
std::string runningMarker() { return join(dataDir(), "running.marker"); }
std::string userSounds() { return join(dataDir(), "sounds"); }
std::string lastCheckFile() { return join(dataDir(), "last_app_check.json"); }
std::string windowFrameFile() { return join(dataDir(), "window_frame.json"); }
std::string updateStaging() { return join(dataDir(), "update-staging"); }

std::string programDir() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return fs::current_path(error).string();
    return program.parent_path().string();
}

std::string resourceDir() {
    if (!resourceOverride().empty()) return resourceOverride();
    return programDir();
}

std::string bundledSounds() { return join(resourceDir(), "sounds"); }

std::optional<std::string> resource(const std::string& name) {
    const auto dot = name.rfind('.');
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.find('/') != std::string::npos) return std::nullopt;
    const std::string path = join(resourceDir(), extension.empty() ? base : base + "." + extension);
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    return path;
}

void ensureDataDir() {
    std::error_code ignored;
    fs::create_directories(dataDir(), ignored);
}

const std::string& dataDirOverride() { return dataOverride(); }
void setDataDirOverride(std::string path) { dataOverride() = std::move(path); }
void setResourceDirOverride(std::string path) { resourceOverride() = std::move(path); }

}  // namespace vantora::Paths
