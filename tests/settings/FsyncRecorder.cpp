#include "FsyncRecorder.h"

#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

namespace vantora::testing::FsyncRecorder {
namespace {

std::mutex mutex;
bool recording = false;
std::vector<std::thread::id> flushers;

}  // namespace

void start() {
    const std::lock_guard lock(mutex);
    flushers.clear();
    recording = true;
}

std::vector<std::thread::id> stop() {
    const std::lock_guard lock(mutex);
    recording = false;
    return std::move(flushers);
}

static void note() {
    const std::lock_guard lock(mutex);
    if (recording) flushers.push_back(std::this_thread::get_id());
}

}  // namespace vantora::testing::FsyncRecorder

extern "C" int fsync(int fd) {
    vantora::testing::FsyncRecorder::note();
    return static_cast<int>(::syscall(SYS_fsync, fd));
}
