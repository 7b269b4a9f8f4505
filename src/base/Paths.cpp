#include "base/Paths.h"

#include "base/Identity.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vantora::Paths {
namespace {

std::string& dataOverride() {
    static std::string path;
    return path;
}

// Set when the support folder was found unusable; cleared by a new override.
bool& dataDirRefused() {
    static bool refused = false;
    return refused;
}

std::string& resourceOverride() {
    static std::string path;
    return path;
}

// The XDG data folder: $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share; empty without either.
std::string userDataRoot() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') return xdg;
    const std::string home = homeFolder();
    if (home.empty()) return "";
    return join(join(home, ".local"), "share");
}

// A file in the support folder, or empty when there is none.
std::string inDataDir(const std::string& name) {
    const std::string folder = dataDir();
    return folder.empty() ? "" : join(folder, name);
}

}  // namespace

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr &&
                                                   entry->pw_dir[0] == '/') {
        return entry->pw_dir;
    }
    return "";
}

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
    if (dataDirRefused()) return "";
    if (!dataOverride().empty()) return dataOverride();
    const std::string root = userDataRoot();
    if (root.empty()) return "";
    return join(root, std::string(C::appName));
}

std::string settingsFile() { return inDataDir("settings.json"); }
std::string crashLog() { return inDataDir("crash.log"); }
std::string runningMarker() { return inDataDir("running.marker"); }
std::string userSounds() { return inDataDir("sounds"); }
std::string lastCheckFile() { return inDataDir("last_app_check.json"); }
std::string windowFrameFile() { return inDataDir("window_frame.json"); }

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

bool isPrivateFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool ensureDataDir() {
    const std::string folder = dataDir();
    if (folder.empty()) return false;
    std::error_code ignored;
    const fs::path parent = fs::path(folder).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ignored);
    ::mkdir(folder.c_str(), S_IRWXU);
    struct stat info {};
    const bool ownFolder = ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
    if (ownFolder && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) ::chmod(folder.c_str(), S_IRWXU);
    if (ownFolder && isPrivateFolder(folder)) return true;
    dataDirRefused() = true;
    return false;
}

const std::string& dataDirOverride() { return dataOverride(); }
void setDataDirOverride(std::string path) {
    dataOverride() = std::move(path);
    dataDirRefused() = false;
}
void setResourceDirOverride(std::string path) { resourceOverride() = std::move(path); }

}  // namespace vantora::Paths
