#pragma once

// How announcements to a screen reader are timed and ranked.
namespace vantora {

namespace C {
inline constexpr int priorityLow = 10;
inline constexpr int priorityMedium = 50;
inline constexpr int priorityHigh = 90;
}  // namespace C

struct ScreenReaderTimings {
    // The wait before announcing after the screen reader reloaded its view.
    double afterReload = 0;
    // Lines arriving within this many seconds are joined into one announcement.
    double joinWindow = 0.12;
    int priority = C::priorityHigh;
    // How long the screen reader takes to say a text: a lead-in plus a time
    // per character.
    double secondsPerCharacter = 0.045;
    double leadIn = 0.5;
    // The quiet period at launch while a screen reader runs.
    double launchQuiet = 5;

    // The defaults, each replaced by its VT_VO_ environment variable when
    // that holds a usable value. The program reads them once, at start.
    static ScreenReaderTimings fromEnvironment();
};

// The announcement priority named by a VT_VO_PRIORITY value (null when unset).
int priorityFrom(const char* text);

}  // namespace vantora
