#pragma once

#include "base/Identity.h"

#include <string>

// The sentences the speech code says or prints itself.
namespace vantora::SpeechTexts {

// Said once, before the first line the program's own voice speaks while the
// speech service does not answer.
inline std::string ownVoiceNotice() {
    return "The speech service is not answering, so " + std::string(C::appName) + " is speaking with its own voice.";
}

// How the program's own voice is named wherever a voice is described.
inline std::string ownVoiceName(const std::string& language) {
    return "eSpeak NG (" + language + "), " + std::string(C::appName) + "'s own voice";
}

}  // namespace vantora::SpeechTexts
