#pragma once

#include "base/Words.h"

#include <chrono>
#include <optional>
#include <string>

// Noticing that the previous run did not end normally: a marker file exists
// while the program runs, an uncaught exception leaves a record in
// crash.log, and the next start gathers what it can into crash.log and tells
// the user. Every file error here is ignored: the program always starts.
namespace vantora::CrashLog {

// Called once at start, after the support folder exists. Collects a report
// when the previous run left its marker, writes a fresh marker and installs
// the uncaught-exception handler. True when the previous run did not end
// normally. The report is written in the profile's words.
bool begin(const Words& words);

// Removes the running marker; called when the program ends normally.
void end();

// The sentence start-up says when begin() returned true; it names where the
// support folder lives in the profile's words.
std::string notice(const Words& words);

// Writes crash.log for a run that did not end normally: a header noticed at
// `now`, then the newest system crash report named after the program found in
// reportsFolder or, failing that, what crash.log already held, or else the
// profile's line saying the system kept no report. Nothing is written when
// the folder cannot be listed. Linux keeps no such folder: no folder at all
// (nullopt) counts as an empty listing.
void collectReport(const std::optional<std::string>& reportsFolder, std::chrono::system_clock::time_point now,
                   const Words& words);

// Installs the handler that writes crash.log when an exception escapes to
// the top of the program, then lets the previous handler end the process.
void installExceptionHandler();

// "2024-05-01 13:05:09 +0000": the date and time in UTC.
std::string formatDate(std::chrono::system_clock::time_point time);

}  // namespace vantora::CrashLog
