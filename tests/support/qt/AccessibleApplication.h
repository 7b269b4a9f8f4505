#pragma once

#include <functional>

namespace vantora::testing {

// The QApplication of a test program, made once on first use, with Qt's
// accessibility on whether or not a screen reader runs yet.
void makeAccessibleApplication(const char* name);

// Runs the event loop until the condition holds or the time is up.
bool runUntil(const std::function<bool()>& condition, int milliseconds = 5000);

}  // namespace vantora::testing
