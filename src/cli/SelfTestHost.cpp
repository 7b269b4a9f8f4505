#include "cli/SelfTestHost.h"

namespace vantora {

void SelfTestHost::afterSpeech(const std::string&, double, std::function<void()> completion) {
    waiting = std::move(completion);
}

bool SelfTestHost::finishSpeech() {
    if (!waiting) return false;
    auto run = std::move(waiting);
    waiting = nullptr;
    run();
    return true;
}

}  // namespace vantora
