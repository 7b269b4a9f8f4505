#include "update/io/LookupHook.h"

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vantora::AppUpdate {
namespace {

struct Progress {
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
};

struct LeftRunning {
    std::mutex mutex;
    std::vector<std::thread> threads;
};

void joinLeftRunning();

// Never destroyed: the exit handler joins what it holds.
LeftRunning& leftRunning() {
    static LeftRunning& shared = [] () -> LeftRunning& {
        std::atexit(joinLeftRunning);
        return *new LeftRunning;
    }();
    return shared;
}

void joinLeftRunning() {
    std::vector<std::thread> threads;
    {
        const std::lock_guard lock(leftRunning().mutex);
        threads.swap(leftRunning().threads);
    }
    for (auto& thread : threads) thread.join();
}

void runToEnd(const std::function<void()>& hook, Progress& progress) noexcept {
    try {
        hook();
    } catch (...) {
    }
    const std::lock_guard lock(progress.mutex);
    progress.done = true;
    progress.returned.notify_all();
}

}  // namespace

bool awaitLookupHook(const std::function<void()>& hook, std::chrono::steady_clock::time_point deadline) {
    auto progress = std::make_shared<Progress>();
    LeftRunning& later = leftRunning();
    std::thread thread([hook, progress] { runToEnd(hook, *progress); });
    bool done = false;
    {
        std::unique_lock lock(progress->mutex);
        done = progress->returned.wait_until(lock, deadline, [&] { return progress->done; });
    }
    if (done) {
        thread.join();
    } else {
        const std::lock_guard lock(later.mutex);
        later.threads.push_back(std::move(thread));
    }
    return done;
}

}  // namespace vantora::AppUpdate
