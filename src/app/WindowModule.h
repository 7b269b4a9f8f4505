#pragma once

// What the window module exports, and what the program looks up in it. The
// module is built from the same sources as the program and resolves the
// libraries they share against the program itself; the version guards against
// a module left over from another build.
extern "C" {
// The interface version the module was built against.
int vantoraWindowModuleVersion();
// The windowed program (WindowLaunch::run); returns the exit status.
int vantoraRunWindow(int argc, char** argv);
// The --probe-speech mode; returns the exit status.
int vantoraProbeSpeech(int argc, char** argv);
}

namespace vantora::WindowModule {

inline constexpr int version = 1;
inline constexpr const char* versionSymbol = "vantoraWindowModuleVersion";
inline constexpr const char* runWindowSymbol = "vantoraRunWindow";
inline constexpr const char* probeSpeechSymbol = "vantoraProbeSpeech";
// The module's file name, beside the program.
inline constexpr const char* fileName = "vantora-window.so";

}  // namespace vantora::WindowModule
