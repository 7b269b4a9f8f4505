#pragma once

#include <chrono>
#include <functional>

// The tests' stand-in for a transfer's name lookup (Transport::beforeNameLookup).
namespace vantora::AppUpdate {

// Runs hook on a thread of its own and waits for it until deadline; true when
// it returned by then, and its thread is joined. A hook still running at the
// deadline is left to end on its thread, which the program's exit waits for.
// Throws std::system_error when no thread can be started.
bool awaitLookupHook(const std::function<void()>& hook, std::chrono::steady_clock::time_point deadline);

}  // namespace vantora::AppUpdate
