#pragma once

#include "base/Lifetime.h"
#include "base/Scheduler.h"

#include <functional>
#include <string>
#include <vector>

namespace vantora {

// The sentences the user must hear about the launch (a damaged settings
// file, a crash last time, sounds that could not be loaded), collected while
// the program starts and spoken once, as one line, when the sounds have
// started and the launch has settled: after a quiet period, or at the first
// key press once the sounds are ready. Notices arriving later are dropped.
class LaunchNotices {
public:
    static constexpr double quietSeconds = 2.5;

    LaunchNotices(Scheduler& scheduler, std::function<void(const std::string&)> speak);
    ~LaunchNotices();
    LaunchNotices(const LaunchNotices&) = delete;
    LaunchNotices& operator=(const LaunchNotices&) = delete;

    void add(std::string notice);
    // Ends the quiet period after the given number of seconds.
    void startQuiet(double seconds);
    // The sounds are loaded and started; their own notices come last.
    void soundsReady(const std::vector<std::string>& soundNotices);
    // A key press ends the quiet period, but only once the sounds are ready.
    void keyPressed();

    bool waiting() const { return !posted; }
    bool audioIsReady() const { return audioReady; }

private:
    void postIfDue();

    Scheduler& scheduler;
    std::function<void(const std::string&)> speak;
    std::vector<std::string> notices;
    bool audioReady = false;
    bool quietReached = false;
    bool posted = false;
    TimerId quietTimer = 0;
    Lifetime lifetime;
};

}  // namespace vantora
