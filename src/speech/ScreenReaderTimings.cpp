#include "speech/ScreenReaderTimings.h"

#include "base/EnvironmentNumber.h"

#include <cstdlib>
#include <string_view>

namespace vantora::C {

int priorityFrom(const char* text) {
    if (text == nullptr) return priorityHigh;
    const std::string_view value(text);
    if (value == "low") return priorityLow;
    if (value == "medium") return priorityMedium;
    return priorityHigh;
}

// Each tunable is read the first time it is used and then kept for the run.
double voiceOverAfterReload() {
    static const double value = env("VT_VO_AFTER_RELOAD", 0);
    return value;
}
double voiceOverJoinWindow() {
    static const double value = env("VT_VO_JOIN", 0.12);
    return value;
}
int voiceOverPriority() {
    static const int value = priorityFrom(std::getenv("VT_VO_PRIORITY"));
    return value;
}
double voiceOverSecondsPerCharacter() {
    static const double value = env("VT_VO_PER_CHAR", 0.045);
    return value;
}
double voiceOverLeadIn() {
    static const double value = env("VT_VO_LEAD", 0.5);
    return value;
}
double voiceOverLaunchQuiet() {
    static const double value = env("VT_VO_LAUNCH", 5);
    return value;
}

}  // namespace vantora::C
