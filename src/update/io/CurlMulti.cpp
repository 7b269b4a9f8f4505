#include "update/io/CurlMulti.h"

#include <openssl/crypto.h>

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
// it runs before the handlers OpenSSL registered during that call.
GlobalState& state() {
    static GlobalState& shared = [] () -> GlobalState& {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        std::atexit(endAtExit);
        return *new GlobalState;
    }();
    return shared;
}

void endAtExit() {
    GlobalState& global = state();
    std::unique_lock lock(global.mutex);
    global.ending = true;
    for (CURLM* multi : global.open) curl_multi_wakeup(multi);
    global.closed.wait(lock, [&] { return global.open.empty(); });
    curl_global_cleanup();
}

}  // namespace

std::unique_ptr<CurlMulti> CurlMulti::open() {
    GlobalState& global = state();
    const std::lock_guard lock(global.mutex);
    if (global.ending) return nullptr;
    CURLM* multi = curl_multi_init();
    if (multi == nullptr) return nullptr;
    global.open.push_back(multi);
    return std::unique_ptr<CurlMulti>(new CurlMulti(multi));
}

// Under the lock, so that the exit never wakes a handle being cleaned up.
// OpenSSL keeps state on each thread that used it (the error queue above
// all) until that thread ends, which may be after OpenSSL's own cleanup at
// exit; the transfer's share goes here, while the exit still waits.
CurlMulti::~CurlMulti() {
    GlobalState& global = state();
    const std::lock_guard lock(global.mutex);
    curl_multi_cleanup(multi_);
    OPENSSL_thread_stop();
    std::erase(global.open, multi_);
    global.closed.notify_all();
}

bool CurlMulti::ending() const {
    GlobalState& global = state();
    const std::lock_guard lock(global.mutex);
    return global.ending;
}

}  // namespace vantora::AppUpdate
