#include "update/io/Replace.h"

#include "update/Messages.h"

#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>

extern char** environ;

namespace vantora::AppUpdate {
namespace {

namespace fs = std::filesystem;

bool exists(const std::string& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

void removeQuietly(const std::string& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

// Stands in for clearing the quarantine mark: there is none on Linux, but the
// program must be executable whatever the copy did to its mode.
void makeRunnable(const std::string& bundle) {
    const std::string program = Paths::join(bundle, programName);
    std::error_code ignored;
    fs::permissions(program, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, ignored);
}

std::error_code copyInto(const std::string& source, const std::string& target) {
    std::error_code error;
    fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    return error;
}

}  // namespace

ReplaceResult replace(const std::string& givenTarget, const std::string& source) {
    std::string target = givenTarget;
    while (target.size() > 1 && target.back() == '/') target.pop_back();
    const std::string aside = target + ".replace";
    removeQuietly(aside);
    std::error_code error;
    if (exists(target)) {
        fs::rename(target, aside, error);
        if (error) return {false, std::string(Text::notMovedAside) + error.message()};
    }
    fs::rename(source, target, error);
    if (error) {
        removeQuietly(target);
        error = copyInto(source, target);
        if (error) {
            removeQuietly(target);
            std::error_code ignored;
            if (exists(aside)) fs::rename(aside, target, ignored);
            return {false, std::string(Text::notWritten) + error.message()};
        }
    }
    makeRunnable(target);
    return {true, std::string(Text::updatedInPlace)};
}

std::string shellQuote(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

std::string relaunchCommand(const std::string& bundle) {
    return "sleep 1.2; exec " + shellQuote(Paths::join(bundle, programName));
}

void relaunch(const std::string& bundle) {
    const std::string command = relaunchCommand(bundle);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int stream = 0; stream <= 2; ++stream) {
        posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", stream == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    char shell[] = "/bin/sh";
    char option[] = "-c";
    char* arguments[] = {shell, option, const_cast<char*>(command.c_str()), nullptr};
    pid_t child = 0;
    (void)posix_spawn(&child, shell, &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

void cleanLeftovers(const std::string& stagingDir, const std::string& bundle) {
    removeQuietly(stagingDir);
    if (!bundle.empty() && exists(bundle + ".replace")) removeQuietly(bundle + ".replace");
}

}  // namespace vantora::AppUpdate
