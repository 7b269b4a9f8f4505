#include "lifecycle/QuitFlow.h"

#include <utility>

namespace vantora {

QuitFlow::QuitFlow(Scheduler& scheduler, Hooks hooks) : scheduler(scheduler), hooks(std::move(hooks)) {}

QuitFlow::~QuitFlow() { scheduler.cancel(graceTimer); }

void QuitFlow::request() {
    if (!hooks.hasWindow() || underWay) {
        terminateNow();
        return;
    }
    underWay = true;
    if (quitQuietly) {
        terminateNow();
        return;
    }
    hooks.sayGoodbye();
    hooks.fadeOutMusic(fadeSeconds);
    graceTimer = scheduler.after(graceSeconds, lifetime.guard([this] {
        graceTimer = 0;
        terminateNow();
    }));
}

void QuitFlow::terminateNow() {
    scheduler.cancel(graceTimer);
    graceTimer = 0;
    if (terminated) return;
    terminated = true;
    hooks.terminate();
}

}  // namespace vantora
