#include "release/ProgramVersion.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vantora::Release {
namespace {

using Clock = std::chrono::steady_clock;

// More than any report; a program that prints more is not answering.
constexpr std::size_t maxAnswerBytes = 64 * 1024;

struct Pipe {
    int ends[2] = {-1, -1};
    ~Pipe() {
        for (const int end : ends) {
            if (end >= 0) ::close(end);
        }
    }
};

std::optional<pid_t> spawnAnswering(const std::string& program, const std::string& emptyFile, int output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::vector<std::string> arguments{program, "--verify-manifest", emptyFile};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return std::nullopt;
    return child;
}

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// What the program prints until it closes its output, the output grows past
// the bound, or the deadline passes; false for the last two.
bool readAnswer(int input, Clock::time_point deadline, std::string& answer) {
    char buffer[4096];
    for (;;) {
        pollfd waiting{input, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, millisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t got = ::read(input, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return true;
        answer.append(buffer, static_cast<std::size_t>(got));
        if (answer.size() > maxAnswerBytes) return false;
    }
}

void endChild(pid_t child, bool kill, Clock::time_point deadline) {
    int status = 0;
    while (!kill && ::waitpid(child, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) kill = true;
        else ::usleep(20000);
    }
    if (!kill) return;
    ::kill(child, SIGKILL);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
}

}  // namespace

std::optional<std::string> programVersion(const std::string& program, const std::string& emptyFile,
                                          std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    Pipe pipe;
    if (::pipe2(pipe.ends, O_CLOEXEC) != 0) return std::nullopt;
    const auto child = spawnAnswering(program, emptyFile, pipe.ends[1]);
    ::close(pipe.ends[1]);
    pipe.ends[1] = -1;
    if (!child) return std::nullopt;
    std::string answer;
    const bool answered = readAnswer(pipe.ends[0], deadline, answer);
    endChild(*child, !answered, deadline);
    if (!answered) return std::nullopt;
    return versionInReport(answer);
}

std::optional<std::string> versionInReport(std::string_view report) {
    constexpr std::string_view before = "  a client on ";
    constexpr std::string_view after = " is not ";
    for (std::size_t start = 0; start < report.size();) {
        const std::size_t end = std::min(report.find('\n', start), report.size());
        const std::string_view line = report.substr(start, end - start);
        const std::size_t versionEnd = line.find(after);
        if (line.starts_with(before) && versionEnd != std::string_view::npos && versionEnd > before.size()) {
            return std::string(line.substr(before.size(), versionEnd - before.size()));
        }
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace vantora::Release
