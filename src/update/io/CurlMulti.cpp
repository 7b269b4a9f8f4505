#include "update/io/CurlMulti.h"

#include "update/io/CurlLibrary.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace vantora::AppUpdate {
namespace {

struct GlobalState {
    std::mutex mutex;
    std::condition_variable closed;
    std::vector<CURLM*> open;
    bool ending = false;
};

void endAtExit();

// Never destroyed, so that a thread still fetching while the program exits
// finds it intact. The exit handler is registered after curl_global_init, so
// it runs before the handlers OpenSSL registered during that call. Only
// reached once libcurl is loaded.
GlobalState& state() {
    static GlobalState& shared = [] () -> GlobalState& {
        CurlLibrary::get()->globalInit(CURL_GLOBAL_DEFAULT);
        std::atexit(endAtExit);
        return *new GlobalState;
    }();
    return shared;
}

void endAtExit() {
    GlobalState& global = state();
    const CurlLibrary& curl = *CurlLibrary::get();
    std::unique_lock lock(global.mutex);
    global.ending = true;
    for (CURLM* multi : global.open) curl.multiWakeup(multi);
    global.closed.wait(lock, [&] { return global.open.empty(); });
    curl.globalCleanup();
}

}  // namespace

std::unique_ptr<CurlMulti> CurlMulti::open(const CurlLibrary& curl) {
    GlobalState& global = state();
    const std::lock_guard lock(global.mutex);
    if (global.ending) return nullptr;
    CURLM* multi = curl.multiInit();
    if (multi == nullptr) return nullptr;
    global.open.push_back(multi);
    return std::unique_ptr<CurlMulti>(new CurlMulti(curl, multi));
}

// Under the lock, so that the exit never wakes a handle being cleaned up.
// OpenSSL keeps state on each thread that used it (the error queue above
// all) until that thread ends, which may be after OpenSSL's own cleanup at
// exit; the transfer's share goes here, while the exit still waits.
CurlMulti::~CurlMulti() {
    GlobalState& global = state();
    const std::lock_guard lock(global.mutex);
    curl_.multiCleanup(multi_);
    if (curl_.opensslThreadStop != nullptr) curl_.opensslThreadStop();
    std::erase(global.open, multi_);
    global.closed.notify_all();
}

bool CurlMulti::ending() const {
    GlobalState& global = state();
    const std::lock_guard lock(global.mutex);
    return global.ending;
}

}  // namespace vantora::AppUpdate
