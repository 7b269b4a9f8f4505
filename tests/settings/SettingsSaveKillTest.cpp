#include "settings/Settings.h"
#include "settings/SettingsJson.h"

#include "support/ScratchFolder.h"
#include "support/TestSeed.h"

#include <gtest/gtest.h>

#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

namespace vantora {
namespace {

using testing::ScratchFolder;

constexpr long totalSaves = 10000;
constexpr int mostSavesPerRun = 500;

struct Child {
    pid_t pid;
    int output;
};

Child startSaving(const std::string& path) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {-1, -1};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        const std::string saves = std::to_string(totalSaves);
        ::execl(SETTINGS_SAVE_CHILD, SETTINGS_SAVE_CHILD, path.c_str(), saves.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    return {pid, pipeEnds[0]};
}

// Waits until the child reports `saves` finished saves; false if it ended first.
bool waitForSaves(const Child& child, int saves) {
    char progress[256];
    for (int seen = 0; seen < saves;) {
        const auto wanted = static_cast<std::size_t>(std::min<int>(saves - seen, sizeof progress));
        const ssize_t count = ::read(child.output, progress, wanted);
        if (count <= 0) return false;
        seen += static_cast<int>(count);
    }
    return true;
}

// A killed process loses nothing the kernel already holds, so what this
// shows is the rename, not the flush to disk: a memory-backed folder, where
// flushing costs nothing, keeps ten thousand saves quick.
std::string memoryBackedFolder() {
    std::error_code error;
    return std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : "";
}

// The child saves without pause; killing it right after its n-th save lands
// somewhere inside save n + 1. Across runs it saves ten thousand times, and
// after every kill the file must be one complete save, byte for byte.
TEST(SettingsSave, KilledMidSaveNeverLeavesAPartialFile) {
    const ScratchFolder folder(memoryBackedFolder());
    const std::string path = folder.file("settings.json");
    const auto seed = testing::testSeed();
    ASSERT_TRUE(seed) << "VANTORA_TEST_SEED is not a whole number from 0 to 4294967295";
    SCOPED_TRACE("random seed " + std::to_string(*seed) + " (VANTORA_TEST_SEED=" + std::to_string(*seed) +
                 " repeats these kill points)");
    std::mt19937 random(*seed);
    std::uniform_int_distribution<int> savesBeforeKill(1, mostSavesPerRun);
    for (long saved = 0; saved < totalSaves;) {
        const Child child = startSaving(path);
        ASSERT_GT(child.pid, 0);
        const int saves = savesBeforeKill(random);
        const bool running = waitForSaves(child, saves);
        ::kill(child.pid, SIGKILL);
        ::close(child.output);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        ASSERT_TRUE(running) << "the child stopped saving on its own";
        saved += saves;

        const std::string text = ScratchFolder::read(path);
        const auto object = SettingsJson::parseObject(text);
        ASSERT_TRUE(object.has_value()) << "after " << saved << " saves:\n" << text;
        Settings reloaded(folder.file("unused.json"), false);
        reloaded.apply(*object);
        ASSERT_EQ(SettingsJson::format(reloaded.dictionary()), text);
    }
}

}  // namespace
}  // namespace vantora
