#include "update/io/Replace.h"

#include "base/Identity.h"
#include "base/Paths.h"
#include "update/Messages.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <expected>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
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

std::error_code lastError() { return {errno, std::generic_category()}; }

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string parentOf(const std::string& path) {
    const std::string parent = fs::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}

std::error_code syncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | flags);
    if (fd < 0) return lastError();
    const std::error_code error = ::fsync(fd) == 0 ? std::error_code{} : lastError();
    ::close(fd);
    return error;
}

// Some file systems cannot flush a folder; the renames have happened all
// the same, so that is no failure.
void syncFolder(const std::string& folder) { syncPath(folder, O_DIRECTORY); }

// Stands in for clearing the quarantine mark: there is none on Linux, but the
// program must be executable whatever the copy did to its mode.
void makeRunnable(const std::string& bundle) {
    const std::string program = Paths::join(bundle, programName);
    std::error_code ignored;
    fs::permissions(program, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, ignored);
}

}  // namespace

Result<FolderId> makeStagingFolder(const std::string& givenTarget) {
    const std::string target = withoutTrailingSlashes(givenTarget);
    std::string name = Paths::join(parentOf(target), "." + fs::path(target).filename().string() + ".update-XXXXXX");
    if (::mkdtemp(name.data()) == nullptr) {
        return std::unexpected(Problem{Problem::Kind::fileSystem, std::strerror(errno)});
    }
    const auto made = identify(name);
    if (!made) return std::unexpected(Problem{Problem::Kind::fileSystem, std::strerror(ENOENT)});
    return *made;
}

std::error_code syncTree(const std::string& folder) {
    std::error_code error;
    for (fs::recursive_directory_iterator walk(folder, error), end; !error && walk != end; walk.increment(error)) {
        const auto status = walk->symlink_status(error);
        if (error) break;
        if (fs::is_directory(status)) error = syncPath(walk->path().string(), O_DIRECTORY);
        else if (fs::is_regular_file(status)) error = syncPath(walk->path().string(), 0);
        if (error) break;
    }
    if (!error) error = syncPath(folder, O_DIRECTORY);
    return error;
}

std::error_code exchangeByRenames(const std::string& a, const std::string& b) {
    const std::string aside = a + ".swap";
    if (::rename(a.c_str(), aside.c_str()) != 0) return lastError();
    if (::rename(b.c_str(), a.c_str()) != 0) {
        const std::error_code error = lastError();
        ::rename(aside.c_str(), a.c_str());
        return error;
    }
    if (::rename(aside.c_str(), b.c_str()) != 0) {
        const std::error_code error = lastError();
        ::rename(a.c_str(), b.c_str());
        ::rename(aside.c_str(), a.c_str());
        return error;
    }
    return {};
}

std::error_code exchangeFolders(const std::string& a, const std::string& b) {
    std::error_code error;
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0) {
        error = lastError();
        if (errno == EINVAL || errno == ENOSYS) error = exchangeByRenames(a, b);
    }
    if (error) return error;
    syncFolder(parentOf(b));
    syncFolder(parentOf(a));
    return {};
}

Result<std::string> replace(const std::string& givenTarget, const std::string& staged) {
    const std::string target = withoutTrailingSlashes(givenTarget);
    makeRunnable(staged);
    if (const std::error_code error = exchangeFolders(staged, target)) {
        return std::unexpected(
            Problem{Problem::Kind::notMovedAside, std::string(Text::notMovedAside) + error.message()});
    }
    return std::string(Text::updatedInPlace);
}

std::string trialRunLine(std::string_view version) { return std::string(trialRunToken) + " " + std::string(version); }

std::optional<std::string> trialRunVersion(std::string_view output) {
    const std::string prefix = std::string(trialRunToken) + " ";
    if (!output.starts_with(prefix) || !output.ends_with("\n")) return std::nullopt;
    const std::string_view version = output.substr(prefix.size(), output.size() - prefix.size() - 1);
    if (version.find('\n') != std::string_view::npos) return std::nullopt;
    return std::string(version);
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

// How a program is started: its output to a pipe or the null device, in
// a session of its own or not, with this environment.
struct Spawning {
    int output = -1;
    bool ownSession = false;
    std::vector<std::string> environment;
};

// Starts a program with its streams on the null device (or its output to the
// given pipe) and no other open files; the error number when it could not be
// started.
std::expected<pid_t, int> spawnQuietly(const std::string& path, std::vector<std::string> arguments,
                                       Spawning how) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int stream = 0; stream <= 2; ++stream) {
        posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", stream == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    if (how.output >= 0) posix_spawn_file_actions_adddup2(&actions, how.output, 1);
    // Nothing this copy has open (its sockets, its files) passes on.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (how.ownSession) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : how.environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    const int failed = posix_spawn(&child, path.c_str(), &actions, &attributes, argv.data(),
                                   how.environment.empty() ? environ : envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return std::unexpected(failed);
    return child;
}

// This process's environment with the relaunch mark set.
std::vector<std::string> relaunchedEnvironment() {
    const std::string mark = std::string(C::relaunchedVariable) + "=";
    std::vector<std::string> environment;
    for (char** each = environ; *each != nullptr; ++each) {
        if (!std::string_view(*each).starts_with(mark)) environment.emplace_back(*each);
    }
    environment.push_back(mark + "1");
    return environment;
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

// What the child writes until it closes its output or the deadline passes,
// up to a few hundred bytes.
std::string readUntil(int fd, std::chrono::steady_clock::time_point deadline) {
    constexpr std::size_t limit = 256;
    std::string text;
    while (text.size() < limit) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) break;
        char buffer[limit];
        const ssize_t got = ::read(fd, buffer, limit - text.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

}  // namespace

Result<void> trialRun(const std::string& bundle, const std::string& version, std::chrono::milliseconds limit) {
    const std::string program = Paths::join(bundle, programName);
    if (auto runnable = programRunnable(program); !runnable) return runnable;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return notStartable(Text::programNotRun(std::strerror(errno)));
    Spawning toPipe;
    toPipe.output = pipe[1];
    const auto child = spawnQuietly(program, {program, "--trial-run"}, toPipe);
    ::close(pipe[1]);
    if (!child) {
        ::close(pipe[0]);
        return notStartable(Text::programNotRun(std::strerror(child.error())));
    }
    const std::string output = readUntil(pipe[0], deadline);
    ::close(pipe[0]);
    const auto status = waitUntil(*child, deadline);
    if (!status) return notStartable(std::string(Text::programNoAnswer));
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return notStartable(std::string(Text::programFailed));
    const auto reported = trialRunVersion(output);
    if (!reported) return notStartable(std::string(Text::programNoTrial));
    if (*reported != version) return notStartable(Text::programOtherVersion(*reported, version));
    return {};
}

Result<void> relaunch(const std::string& bundle) {
    if (auto runnable = programRunnable(Paths::join(bundle, programName)); !runnable) return runnable;
    const auto shell = spawnQuietly("/bin/sh", {"/bin/sh", "-c", relaunchCommand(bundle, getpid())},
                                    {.ownSession = true, .environment = relaunchedEnvironment()});
    if (!shell) return notStartable(Text::programNotRun(std::strerror(shell.error())));
    return {};
}

}  // namespace vantora::AppUpdate
