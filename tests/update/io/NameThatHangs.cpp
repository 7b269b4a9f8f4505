#include "NameThatHangs.h"

#include <chrono>
#include <condition_variable>
#include <dlfcn.h>
#include <mutex>
#include <netdb.h>

namespace vantora::testing {
namespace {

struct Lookups {
    std::mutex mutex;
    std::condition_variable released;
    int started = 0;
    bool isReleased = false;
};

// Never destroyed: a lookup may still wait while the program exits.
Lookups& lookups() {
    static Lookups& shared = *new Lookups;
    return shared;
}

void waitUntilReleased() {
    Lookups& state = lookups();
    std::unique_lock lock(state.mutex);
    ++state.started;
    state.released.wait_for(lock, std::chrono::minutes(1), [&] { return state.isReleased; });
}

}  // namespace

int hangingLookupsStarted() {
    const std::lock_guard lock(lookups().mutex);
    return lookups().started;
}

void releaseHangingLookups() {
    const std::lock_guard lock(lookups().mutex);
    lookups().isReleased = true;
    lookups().released.notify_all();
}

}  // namespace vantora::testing

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result) noexcept {
    if (node != nullptr && vantora::testing::nameThatHangs == node) {
        vantora::testing::waitUntilReleased();
        return EAI_NONAME;
    }
    using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto next = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return next(node, service, hints, result);
}
