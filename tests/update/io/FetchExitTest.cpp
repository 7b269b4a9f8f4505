#include "LocalHttpsServer.h"
#include "support/TestSeed.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

struct Ended {
    int status = -1;
    std::string output;
};

// Runs a command line through the shell, to its end, with stderr and stdout together.
Ended run(const std::string& command) {
    Ended ended;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return ended;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) ended.output.append(buffer, got);
    const int status = pclose(pipe);
    ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return ended;
}

// Every transfer is over, or out of the exit's way, by the time the program
// that started it ends: runs of fetch_then_exit, two at a time, end as they
// should, with nothing for the sanitizers to report at exit. A program that
// exits while fetching stops its transfers at once instead of waiting out
// their time-outs (30 s or more; 124 is timeout's status).
TEST(FetchAtExit, LeavesNothingBehindForTheExitToMeet) {
    const auto seed = vantora::testing::testSeed();
    ASSERT_TRUE(seed) << "VANTORA_TEST_SEED is not a whole number from 0 to 4294967295";
    LocalHttpsServer server;
    ASSERT_TRUE(server.running());
    struct Mode { std::string name; int runs; int seconds; };
    const Mode modes[] = {{"after", 12, 120}, {"during", 6, 25}};
    constexpr int threads = 4, fetches = 5;
    for (const Mode& mode : modes) {
        const auto command = [&](int r) {
            return "timeout " + std::to_string(mode.seconds) + " '" VANTORA_FETCH_THEN_EXIT "' " + mode.name + " " +
                   std::to_string(*seed + r * threads) + " " + std::to_string(threads) + " " + std::to_string(fetches) +
                   " " + std::to_string(server.port()) + " '" + server.caFile() + "'";
        };
        std::vector<Ended> ended(mode.runs);
        const auto runFrom = [&](int first) {
            for (int r = first; r < mode.runs; r += 2) ended[r] = run(command(r));
        };
        std::thread second(runFrom, 1);
        runFrom(0);
        second.join();
        for (int r = 0; r < mode.runs; ++r) {
            const std::string which = command(r) + "\nrun " + std::to_string(r + 1) + " of " +
                                      std::to_string(mode.runs) + " (VANTORA_TEST_SEED=" + std::to_string(*seed) +
                                      " repeats them all)\n";
            EXPECT_EQ(ended[r].status, 0) << which << ended[r].output;
            EXPECT_EQ(ended[r].output.find("Sanitizer"), std::string::npos) << which << ended[r].output;
            EXPECT_EQ(ended[r].output.find("runtime error"), std::string::npos) << which << ended[r].output;
        }
    }
}

}  // namespace
