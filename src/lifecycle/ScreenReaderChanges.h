#pragma once

#include "base/Lifetime.h"
#include "base/Scheduler.h"
#include "base/Words.h"

#include <functional>
#include <optional>
#include <string>

namespace vantora {

// What the program says when the screen reader is turned on or off: the
// voices on offer change at once; a screen reader that took over is
// confirmed a moment later, when it has settled and still holds the speech;
// a screen reader that stopped is followed by the system voice, unless the
// user saved the system voice anyway.
class ScreenReaderChanges {
public:
    static constexpr double confirmDelay = 2.5;

    struct Hooks {
        std::function<void()> voicesChanged;
        std::function<bool()> voiceOverMode;
        std::function<std::optional<std::string>()> savedMode;
        std::function<void(const std::string&)> sayAnswer;
    };

    ScreenReaderChanges(Scheduler& scheduler, const Words& words, Hooks hooks);
    ~ScreenReaderChanges();
    ScreenReaderChanges(const ScreenReaderChanges&) = delete;
    ScreenReaderChanges& operator=(const ScreenReaderChanges&) = delete;

    void changed(bool running);

private:
    Scheduler& scheduler;
    const Words& words;
    Hooks hooks;
    TimerId confirmTimer = 0;
    Lifetime lifetime;
};

}  // namespace vantora
