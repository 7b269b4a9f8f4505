#include "base/LatestFileWriter.h"

#include <new>
#include <utility>

namespace vantora {

LatestFileWriter::LatestFileWriter(WriteFile writeFile) : writeFile(std::move(writeFile)) {}

LatestFileWriter::~LatestFileWriter() {
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    if (worker.joinable()) worker.join();
}

void LatestFileWriter::write(std::string contents) {
    std::unique_lock lock(mutex);
    pending = std::move(contents);
    if (!worker.joinable()) {
        try {
            worker = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            // No thread to be had: better a slow save than a lost one.
            writePending(lock);
            return;
        }
    }
    lock.unlock();
    changed.notify_all();
}

LatestFileWriter::Outcome LatestFileWriter::flush() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return !pending && !writing; });
    return outcome;
}

LatestFileWriter::Outcome LatestFileWriter::lastOutcome() const {
    const std::lock_guard lock(mutex);
    return outcome;
}

void LatestFileWriter::run() {
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return pending || stopping; });
        if (!pending) return;
        writePending(lock);
    }
}

// Takes the pending contents and writes them with the lock released, so that
// newer contents can be handed over meanwhile.
void LatestFileWriter::writePending(std::unique_lock<std::mutex>& lock) {
    const std::string contents = std::move(*pending);
    pending.reset();
    writing = true;
    lock.unlock();
    Outcome written;
    try {
        written = writeFile(contents);
    } catch (const std::bad_alloc&) {
        written = std::unexpected(std::make_error_code(std::errc::not_enough_memory));
    }
    lock.lock();
    outcome = std::move(written);
    writing = false;
    changed.notify_all();
}

}  // namespace vantora
