#pragma once

#include "base/Words.h"
#include "keys/KeyChord.h"

#include <string>
#include <vector>

// The keys help: one paragraph generated from the binding tables, so it can
// never disagree with the keys that work.
namespace vantora::KeyHelp {

// The spoken forms of the keys: "Command Up Arrow, Command Down Arrow, Home or End".
std::string keysSpoken(const std::vector<KeyChord>& keys, const Words& words);

// The whole keys help paragraph, in the profile's words.
std::string text(const Words& words);

}  // namespace vantora::KeyHelp
