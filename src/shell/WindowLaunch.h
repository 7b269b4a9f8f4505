#pragma once

// The windowed program: data, settings, speech, sounds, the navigator and its
// window, then the event loop. Returns the exit status. The caller has made
// sure there is a display.
namespace vantora::WindowLaunch {

int run(int argc, char** argv);

}  // namespace vantora::WindowLaunch
