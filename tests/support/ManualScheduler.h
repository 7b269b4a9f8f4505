#pragma once

#include "base/Scheduler.h"

#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace vantora::testing {

// A scheduler whose clock moves only when the test says so. Work due at the
// same moment runs in the order it was scheduled; posted work runs at the
// next advance() or runPosted().
class ManualScheduler final : public Scheduler {
public:
    double now() const override { return clock; }
    TimerId after(double seconds, std::function<void()> work) override;
    void cancel(TimerId id) override;
    void post(std::function<void()> work) override;

    // Moves the clock forward, running everything that falls due on the way
    // (including work scheduled by the work that runs).
    void advance(double seconds);
    // Runs the work posted so far (and whatever it posts in turn).
    void runPosted();
    // How many timers are waiting.
    std::size_t pending() const { return timers.size(); }
    // When the earliest waiting timer is due, or a negative number if none.
    double nextDue() const;

private:
    struct Due {
        double at;
        TimerId id;
        bool operator<(const Due& other) const { return at != other.at ? at < other.at : id < other.id; }
    };
    double clock = 0;
    TimerId nextId = 1;
    std::map<Due, std::function<void()>> timers;
    std::mutex postedLock;
    std::vector<std::function<void()>> posted;
};

}  // namespace vantora::testing
