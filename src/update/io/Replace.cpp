#include "update/io/Replace.h"

#include "base/Paths.h"
#include "update/Messages.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <expected>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

Result<std::string> replace(const std::string& givenTarget, const std::string& source) {
    std::string target = givenTarget;
    while (target.size() > 1 && target.back() == '/') target.pop_back();
    const std::string aside = target + ".replace";
    removeQuietly(aside);
    std::error_code error;
    if (exists(target)) {
        fs::rename(target, aside, error);
        if (error) {
            return std::unexpected(
                Problem{Problem::Kind::notMovedAside, std::string(Text::notMovedAside) + error.message()});
        }
    }
    fs::rename(source, target, error);
    if (error) {
        removeQuietly(target);
        error = copyInto(source, target);
        if (error) {
            removeQuietly(target);
            std::error_code ignored;
            if (exists(aside)) fs::rename(aside, target, ignored);
            return std::unexpected(
                Problem{Problem::Kind::notWritten, std::string(Text::notWritten) + error.message()});
        }
    }
    makeRunnable(target);
    return std::string(Text::updatedInPlace);
}

std::string shellQuote(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

std::string relaunchCommand(const std::string& bundle, pid_t waitFor) {
    // Waits at most ten seconds more for this copy to end, then starts anyway.
    const std::string pid = std::to_string(waitFor);
    return "sleep 1.2; n=0; while kill -0 " + pid +
           " 2>/dev/null && [ $n -lt 50 ]; do sleep 0.2; n=$((n+1)); done; exec " +
           shellQuote(Paths::join(bundle, programName));
}

namespace {

// Starts a program with its streams on the null device and no other open
// files; the error number when it could not be started.
std::expected<pid_t, int> spawnQuietly(const std::string& path, std::vector<std::string> arguments,
                                       bool ownSession) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int stream = 0; stream <= 2; ++stream) {
        posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", stream == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    // Nothing this copy has open (its sockets, its files) passes on.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (ownSession) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int failed = posix_spawn(&child, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return std::unexpected(failed);
    return child;
}

std::unexpected<Problem> notStartable(std::string sentence) {
    return std::unexpected(Problem{Problem::Kind::notStartable, std::move(sentence)});
}

Result<void> programRunnable(const std::string& program) {
    std::error_code error;
    if (!fs::is_regular_file(program, error)) return notStartable(std::string(Text::programMissing));
    if (access(program.c_str(), X_OK) != 0) return notStartable(std::string(Text::programNotRunnable));
    return {};
}

// The child's exit status, or nothing when it was still running at the
// deadline (it is then killed).
std::optional<int> waitUntil(pid_t child, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) return status;
        if (ended < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(child, SIGKILL);
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

Result<void> trialRun(const std::string& bundle, std::chrono::milliseconds limit) {
    const std::string program = Paths::join(bundle, programName);
    if (auto runnable = programRunnable(program); !runnable) return runnable;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto child = spawnQuietly(program, {program, "--dump-keys"}, false);
    if (!child) return notStartable(Text::programNotRun(std::strerror(child.error())));
    const auto status = waitUntil(*child, deadline);
    if (!status) return notStartable(std::string(Text::programNoAnswer));
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return notStartable(std::string(Text::programFailed));
    return {};
}

Result<void> relaunch(const std::string& bundle) {
    if (auto runnable = programRunnable(Paths::join(bundle, programName)); !runnable) return runnable;
    const auto shell = spawnQuietly("/bin/sh", {"/bin/sh", "-c", relaunchCommand(bundle, getpid())}, true);
    if (!shell) return notStartable(Text::programNotRun(std::strerror(shell.error())));
    return {};
}

void cleanLeftovers(const std::string& stagingDir, const std::string& bundle) {
    removeQuietly(stagingDir);
    if (!bundle.empty() && exists(bundle + ".replace")) removeQuietly(bundle + ".replace");
}

}  // namespace vantora::AppUpdate
