#pragma once

#include <optional>
#include <string>

// The windowed program needs a display. Without one (neither DISPLAY nor
// WAYLAND_DISPLAY, and no Qt platform chosen) Qt would abort with a core
// dump; instead the program says why it cannot start and exits 1.
namespace vantora::NoDisplay {

// When the display is missing: prints the sentence on standard error, says
// it through the speech service when one answers (within a bounded wait),
// and returns the exit status 1. Otherwise returns nothing.
std::optional<int> refuseWithout(int argc, char** argv);

// Prints the sentence on standard error, says it as above and returns 1: the
// same refusal for any reason the window cannot start.
int refuseToStart(int argc, char** argv, const std::string& sentence);

}  // namespace vantora::NoDisplay
