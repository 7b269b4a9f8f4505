#include "shell/ScreenReaderChanges.h"

#include "shell/ShellTexts.h"
#include "speech/Speaker.h"

#include <utility>

namespace vantora {

ScreenReaderChanges::ScreenReaderChanges(Scheduler& scheduler, Hooks hooks)
    : scheduler(scheduler), hooks(std::move(hooks)) {}

ScreenReaderChanges::~ScreenReaderChanges() { scheduler.cancel(confirmTimer); }

void ScreenReaderChanges::changed(bool running) {
    hooks.voicesChanged();
    scheduler.cancel(confirmTimer);
    confirmTimer = 0;
    if (running) {
        if (!hooks.voiceOverMode()) return;
        confirmTimer = scheduler.after(confirmDelay, lifetime.guard([this] {
            confirmTimer = 0;
            if (hooks.voiceOverMode()) hooks.sayAnswer(ShellTexts::voiceOverOn());
        }));
        return;
    }
    if (hooks.savedMode() != std::string(Speaker::systemMode)) hooks.sayAnswer(ShellTexts::voiceOverOff());
}

}  // namespace vantora
