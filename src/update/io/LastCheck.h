#pragma once

#include <string>

// The record of the last update check, "last_app_check.json" in a folder:
// {"last_check": seconds since 1970 with their fraction}.
namespace vantora::AppUpdate {

inline constexpr const char* stampFile = "last_app_check.json";
inline constexpr int defaultIntervalHours = 24;

// Seconds since 1970; 0 when there is no usable record.
double lastChecked(const std::string& dir);
// Writes the record atomically, creating the folder; failures are ignored.
void stampCheck(const std::string& dir, double when);
// True when intervalHours have passed since the record, or the record lies in
// the future (the clock was set back), or there is none.
bool shouldCheck(const std::string& dir, int intervalHours, double now);

// The current time as seconds since 1970.
double secondsSince1970();

}  // namespace vantora::AppUpdate
