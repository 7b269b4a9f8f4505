#pragma once

#include <cstdint>
#include <functional>

namespace vantora {

using TimerId = std::uint64_t;

// The one way the core reaches time: "now", delayed work and hand-offs to the
// main thread. The program implements it on the Qt event loop; tests use a
// manual clock so that timed behaviour runs instantly and exactly.
class Scheduler {
public:
    virtual ~Scheduler() = default;

    // Seconds on a monotonic clock.
    virtual double now() const = 0;

    // Runs work on the main thread once, after the given delay. The returned id
    // is never 0, so 0 can mean "nothing scheduled".
    virtual TimerId after(double seconds, std::function<void()> work) = 0;

    // Forgets scheduled work; unknown or finished ids are ignored.
    virtual void cancel(TimerId id) = 0;

    // Runs work on the main thread as soon as possible. Safe from any thread.
    virtual void post(std::function<void()> work) = 0;
};

}  // namespace vantora
