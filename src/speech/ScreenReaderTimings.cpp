#include "speech/ScreenReaderTimings.h"

#include "base/EnvironmentNumber.h"

#include <cstdlib>
#include <string_view>

namespace vantora {

int priorityFrom(const char* text) {
    if (text == nullptr) return C::priorityHigh;
    const std::string_view value(text);
    if (value == "low") return C::priorityLow;
    if (value == "medium") return C::priorityMedium;
    return C::priorityHigh;
}

ScreenReaderTimings ScreenReaderTimings::fromEnvironment() {
    const ScreenReaderTimings defaults;
    ScreenReaderTimings timings;
    timings.afterReload = C::env("VT_VO_AFTER_RELOAD", defaults.afterReload);
    timings.joinWindow = C::env("VT_VO_JOIN", defaults.joinWindow);
    timings.priority = priorityFrom(std::getenv("VT_VO_PRIORITY"));
    timings.secondsPerCharacter = C::env("VT_VO_PER_CHAR", defaults.secondsPerCharacter);
    timings.leadIn = C::env("VT_VO_LEAD", defaults.leadIn);
    timings.launchQuiet = C::env("VT_VO_LAUNCH", defaults.launchQuiet);
    return timings;
}

}  // namespace vantora
