#pragma once

#include "base/Lifetime.h"
#include "base/Scheduler.h"

#include <functional>

namespace vantora {

// Quitting: the goodbye is spoken and the music fades out, and the program
// ends a moment later so the goodbye is heard. A second request while that
// runs ends the program at once.
class QuitFlow {
public:
    static constexpr double fadeSeconds = 0.6;
    static constexpr double graceSeconds = 0.7;

    struct Hooks {
        std::function<bool()> hasWindow;
        std::function<void()> sayGoodbye;
        std::function<void(double seconds)> fadeOutMusic;
        std::function<void()> terminate;
    };

    QuitFlow(Scheduler& scheduler, Hooks hooks);
    ~QuitFlow();
    QuitFlow(const QuitFlow&) = delete;
    QuitFlow& operator=(const QuitFlow&) = delete;

    void request();
    bool quitting() const { return underWay; }
    // Quit without the goodbye (the update installer sets it before it relaunches).
    bool quitQuietly = false;

private:
    void terminateNow();

    Scheduler& scheduler;
    Hooks hooks;
    bool underWay = false;
    bool terminated = false;
    TimerId graceTimer = 0;
    Lifetime lifetime;
};

}  // namespace vantora
