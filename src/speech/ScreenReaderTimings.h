#pragma once

// How announcements to a screen reader are timed and ranked. Each timing can
// be tuned through a VT_VO_ environment variable, read once per run.
namespace vantora::C {

inline constexpr int priorityLow = 10;
inline constexpr int priorityMedium = 50;
inline constexpr int priorityHigh = 90;

double voiceOverAfterReload();
double voiceOverJoinWindow();
int voiceOverPriority();
double voiceOverSecondsPerCharacter();
double voiceOverLeadIn();
double voiceOverLaunchQuiet();

// The announcement priority named by a VT_VO_PRIORITY value (null when unset).
int priorityFrom(const char* text);

}  // namespace vantora::C
