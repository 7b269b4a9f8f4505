/*
 * Gathers facts about the running copy from the system and turns them into one verdict on whether
 * this user may swap it. replaceability fills a ReplaceFacts and hands it to judge, which looks at
 * nothing but its argument. The predicates on modes and owners take plain values as well, so the
 * system calls stay in replaceability, packageLists and the helpers in the unnamed namespace.
 */
#include "update/io/ReplaceRights.h"

#include "base/FileContents.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace vantora::AppUpdate {
namespace {

namespace fs = std::filesystem;

// Far more than the list of this program's files can grow to.
constexpr std::size_t packageListLimit = 8 * 1024 * 1024;

// Compares whole lines, so /usr/bin/app is not found in /usr/bin/app2. A last line without a line
// break counts too, since npos is cut down to the text's size.
bool namesLine(std::string_view text, std::string_view line) {
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (text.substr(start, end - start) == line) return true;
        start = end + 1;
    }
    return false;
}

// The modes of the folder and of each folder above it. Empty when one of
// them cannot be looked at.
std::vector<mode_t> modesUpFrom(const fs::path& folder) {
    std::vector<mode_t> modes;
    for (fs::path at = folder;; at = at.parent_path()) {
        // A symbolic link on the way is judged by its own mode, 0777 on Linux, which counts as
        // writable by others.
        struct stat status {};
        if (::lstat(at.c_str(), &status) != 0) return {};
        modes.push_back(status.st_mode);
        if (at == at.root_path() || at.parent_path() == at) return modes;
    }
}

bool rootWithOtherHomeNow(const std::string& home) {
    const uid_t user = ::geteuid();
    if (user != 0) return false;
    struct stat status {};
    // A home that cannot be looked at cannot be shown to be root's.
    const uid_t owner = !home.empty() && ::stat(home.c_str(), &status) == 0 ? status.st_uid : static_cast<uid_t>(-1);
    const char* sudoUser = std::getenv("SUDO_USER");
    return rootWithOtherHome(user, owner, sudoUser != nullptr && sudoUser[0] != '\0');
}

}  // namespace

// The first reason that holds wins: a packaged copy in a read-only folder gives packageManaged,
// not forEveryUser.
Replaceability judge(const ReplaceFacts& facts) {
    if (!facts.installed) return Replaceability::notInstalled;
    if (facts.packageListed) return Replaceability::packageManaged;
    if (facts.rootWithOtherHome) return Replaceability::rootWithOtherHome;
    for (const mode_t mode : facts.folderModes) {
        if (writableByOthers(mode)) return Replaceability::writableByOthers;
    }
    // No modes means a folder could not be looked at. The loop above lets an empty list through,
    // so it is refused here.
    if (!facts.parentWritable || facts.folderModes.empty()) return Replaceability::forEveryUser;
    return Replaceability::replaceable;
}

// 0775 counts and 0755 does not; nor does 01777, where the sticky bit keeps users from renaming
// each other's entries.
bool writableByOthers(mode_t mode) { return (mode & (S_IWGRP | S_IWOTH)) != 0 && (mode & S_ISVTX) == 0; }

bool rootWithOtherHome(uid_t effectiveUser, uid_t homeOwner, bool sudoUserSet) {
    return effectiveUser == 0 && (homeOwner != 0 || sudoUserSet);
}

bool trustedPackageList(uid_t owner, mode_t mode) {
    return S_ISREG(mode) && owner == 0 && (mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool packageLists(const std::string& infoFolder, const std::string& program) {
    const std::string list = infoFolder + "/" + packageName + ".list";
    struct stat status {};
    if (::lstat(list.c_str(), &status) != 0 || !trustedPackageList(status.st_uid, status.st_mode)) return false;
    const auto text = FileContents::read(list, packageListLimit);
    return text && namesLine(*text, program);
}

Replaceability replaceability(const RunningCopy& copy, const std::string& home, const std::string& infoFolder) {
    ReplaceFacts facts;
    facts.installed = copy.installed;
    if (!facts.installed) return judge(facts);
    facts.packageListed = packageLists(infoFolder, copy.program);
    facts.rootWithOtherHome = rootWithOtherHomeNow(home);
    const fs::path bundle(copy.bundle);
    // AT_EACCESS asks for the effective user, the one a rename would run as.
    facts.parentWritable = ::faccessat(AT_FDCWD, bundle.parent_path().c_str(), W_OK, AT_EACCESS) == 0;
    facts.folderModes = modesUpFrom(bundle);
    return judge(facts);
}

}  // namespace vantora::AppUpdate
