#include "base/LatestFileWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantora {
namespace {

using namespace std::chrono_literals;

// A disk as slow as the test wants: every write waits until the test lets
// writes through, and the text "fail" fails. Waits are bounded only so that a
// broken writer fails the test instead of hanging it.
class HeldDisk {
public:
    LatestFileWriter::WriteFile writeFile() {
        return [this](std::string_view contents) -> LatestFileWriter::Outcome {
            std::unique_lock lock(mutex);
            started.emplace_back(contents);
            changed.notify_all();
            changed.wait_for(lock, 60s, [this] { return open; });
            if (contents == "fail") return std::unexpected(std::make_error_code(std::errc::no_space_on_device));
            return {};
        };
    }

    bool waitUntilStarted(std::size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 60s, [&] { return started.size() >= count; });
    }

    void letWritesThrough() {
        const std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }

    std::vector<std::string> writes() {
        const std::lock_guard lock(mutex);
        return started;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> started;
    bool open = false;
};

TEST(LatestFileWriter, HandsOverWithoutWaitingAndOnlyTheLatestPendingContentsAreWritten) {
    HeldDisk disk;
    LatestFileWriter writer(disk.writeFile());
    writer.write("1");
    ASSERT_TRUE(disk.waitUntilStarted(1));
    for (const char* contents : {"2", "3", "4"}) writer.write(contents);
    disk.letWritesThrough();
    EXPECT_TRUE(writer.flush());
    EXPECT_EQ(disk.writes(), (std::vector<std::string>{"1", "4"}));
}

TEST(LatestFileWriter, DestructionWritesWhatIsPendingBeforeItReturns) {
    HeldDisk disk;
    auto writer = std::make_unique<LatestFileWriter>(disk.writeFile());
    writer->write("1");
    ASSERT_TRUE(disk.waitUntilStarted(1));
    writer->write("2");
    std::thread opener([&] {
        std::this_thread::sleep_for(50ms);
        disk.letWritesThrough();
    });
    writer.reset();
    EXPECT_EQ(disk.writes(), (std::vector<std::string>{"1", "2"}));
    opener.join();
}

TEST(LatestFileWriter, AFailureIsReportedUntilALaterWriteSucceeds) {
    HeldDisk disk;
    disk.letWritesThrough();
    LatestFileWriter writer(disk.writeFile());
    EXPECT_TRUE(writer.flush()) << "nothing written yet";
    writer.write("fail");
    const auto failed = writer.flush();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), std::errc::no_space_on_device);
    EXPECT_FALSE(writer.lastOutcome());
    writer.write("fine");
    EXPECT_TRUE(writer.flush());
    EXPECT_TRUE(writer.lastOutcome());
}

}  // namespace
}  // namespace vantora
