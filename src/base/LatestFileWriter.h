#pragma once

#include <condition_variable>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

namespace vantora {

// Writes one file on a thread of its own, so that the caller never waits for
// the disk. Only the latest contents count: contents handed over while a
// write is going on replace any that have not been started yet. The thread
// starts with the first write; destruction waits for the last one.
// The writer's methods may be called from one thread (the owner's).
class LatestFileWriter {
public:
    using Outcome = std::expected<void, std::error_code>;
    // Puts the contents in place; runs on the writer's thread.
    using WriteFile = std::function<Outcome(std::string_view contents)>;

    explicit LatestFileWriter(WriteFile writeFile);
    ~LatestFileWriter();
    LatestFileWriter(const LatestFileWriter&) = delete;
    LatestFileWriter& operator=(const LatestFileWriter&) = delete;

    // Hands the contents over and returns at once.
    void write(std::string contents);
    // Waits until the contents last handed over are written, and returns how
    // the last write went.
    Outcome flush();
    // How the last finished write went; success before the first.
    Outcome lastOutcome() const;

private:
    void run();
    void writePending(std::unique_lock<std::mutex>& lock);

    const WriteFile writeFile;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::string> pending;
    bool writing = false;
    bool stopping = false;
    Outcome outcome;
    std::thread worker;
};

}  // namespace vantora
