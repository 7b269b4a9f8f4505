#pragma once

#include <string_view>

// A program that links NameThatHangs.cpp has a getaddrinfo of its own in
// front of the C library's: lookups of nameThatHangs do not answer until
// released (or a minute passes), then fail; every other name is looked up as
// usual. libcurl's own resolver thread is what waits, so the caller sees a
// real name lookup that hangs.
namespace vantora::testing {

inline constexpr std::string_view nameThatHangs = "lookup-hangs.invalid";

// How many lookups of the name have started so far.
int hangingLookupsStarted();
// Lets the waiting lookups, and all later ones, fail at once.
void releaseHangingLookups();

}  // namespace vantora::testing
