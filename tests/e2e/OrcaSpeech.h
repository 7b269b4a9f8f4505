#pragma once

#include "PrivateSpeechDispatcher.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vantora::testing {

// What Orca asked the speech service to say, after the service's first `from`
// texts, with its SSML marks taken out and its entities put back; the program
// itself sends plain text.
std::vector<std::string> saidByOrca(const PrivateSpeechDispatcher& speech, std::size_t from = 0);

// Waits until a text Orca asked for after the first `from` holds `part`.
bool orcaSaid(const PrivateSpeechDispatcher& speech, const std::string& part, std::size_t from = 0,
              int milliseconds = 20000);

}  // namespace vantora::testing
