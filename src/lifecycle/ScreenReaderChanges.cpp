#include "lifecycle/ScreenReaderChanges.h"

#include "speech/Speaker.h"

#include <utility>

namespace vantora {

ScreenReaderChanges::ScreenReaderChanges(Scheduler& scheduler, const Words& words, Hooks hooks)
    : scheduler(scheduler), words(words), hooks(std::move(hooks)) {}

ScreenReaderChanges::~ScreenReaderChanges() { scheduler.cancel(confirmTimer); }

void ScreenReaderChanges::changed(bool running) {
    hooks.voicesChanged();
    scheduler.cancel(confirmTimer);
    confirmTimer = 0;
    if (running) {
        if (!hooks.voiceOverMode()) return;
        confirmTimer = scheduler.after(confirmDelay, lifetime.guard([this] {
            confirmTimer = 0;
            if (hooks.voiceOverMode()) hooks.sayAnswer(words.screenReaderStarted());
        }));
        return;
    }
    if (hooks.savedMode() != std::string(Speaker::systemMode)) hooks.sayAnswer(words.screenReaderStopped());
}

}  // namespace vantora
