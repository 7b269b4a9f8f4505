#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace vantora::testing {

// Runs a helper program (xdotool, the tree reader) to its end, within 20
// seconds, and returns what it printed, trimmed.
std::string run(const QString& program, const QStringList& arguments);

// Types the keys on the test's display (xdotool names: "Return", "ctrl+2",
// "t"), 150 ms apart.
void pressKeys(const QStringList& names);

// Polls the condition, without running an event loop, until it holds or the
// time is up.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 20000);

// What a real AT-SPI client reads of the running program, one element a
// line: "depth|role|name|text|states".
std::vector<std::string> accessibleTree();
// The fields of one line of that tree.
std::vector<std::string> fields(const std::string& line);

}  // namespace vantora::testing
