/*
 * Runs a program with --trial-run, collects what it prints through a pipe and turns that text into
 * a version. One deadline, fixed before the start, covers both the reading and the wait for the
 * child's end, so a slow answer leaves less time for the exit. Once a child was started, its end
 * is waited for even when reading failed, and the version is read from the text only after both
 * steps succeeded.
 */
#include "release/ProgramVersion.h"

#include "update/io/Replace.h"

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

// Far more than the trial run's line; a program that prints more is not answering.
constexpr std::size_t maxAnswerBytes = 64 * 1024;

// An end of -1 is not open, so the destructor closes just what is still held, whichever return is
// taken.
struct Pipe {
    int ends[2] = {-1, -1};
    ~Pipe() {
        for (const int end : ends) {
            if (end >= 0) ::close(end);
        }
    }
};

std::optional<pid_t> spawnAnswering(const std::string& program, int output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these actions out in the order added: the pipe must become descriptor 1
    // before everything from 3 up is closed. The copy on 1 lacks the close-on-exec flag the pipe
    // was made with, so it survives the start of the program.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::vector<std::string> arguments{program, "--trial-run"};
    std::vector<char*> argv;
    // The pointers lead into the strings of arguments, which therefore must not change or go
    // before posix_spawn returns.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return std::nullopt;
    return child;
}

// Rounds down and never goes below 0, since poll would take a negative time as no limit at all.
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
        // 0 is the end of the output; a read error also ends the answer here, and what was
        // gathered so far is kept.
        if (got <= 0) return true;
        answer.append(buffer, static_cast<std::size_t>(got));
        if (answer.size() > maxAnswerBytes) return false;
    }
}

// Whether the child ended by itself with status 0 by the deadline; it is
// killed when it did not end.
bool endedWell(pid_t child, bool kill, Clock::time_point deadline) {
    int status = 0;
    while (!kill) {
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ended < 0 && errno != EINTR) return false;
        if (Clock::now() >= deadline) kill = true;
        else ::usleep(20000);
    }
    ::kill(child, SIGKILL);
    // The blocking wait collects the killed child, which would otherwise stay behind as a zombie.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return false;
}

}  // namespace

std::optional<std::string> programVersion(const std::string& program, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    Pipe pipe;
    if (::pipe2(pipe.ends, O_CLOEXEC) != 0) return std::nullopt;
    const auto child = spawnAnswering(program, pipe.ends[1]);
    ::close(pipe.ends[1]);
    // While the parent held a write end, reading would never see the end of the output. The -1
    // keeps the destructor from closing the same number twice.
    pipe.ends[1] = -1;
    if (!child) return std::nullopt;
    std::string answer;
    const bool answered = readAnswer(pipe.ends[0], deadline, answer);
    if (!endedWell(*child, !answered, deadline) || !answered) return std::nullopt;
    return AppUpdate::trialRunVersion(answer);
}

}  // namespace vantora::Release
