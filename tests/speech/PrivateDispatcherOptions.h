#pragma once

#include "speech/spd/SpeechDispatcherSynthesizer.h"

namespace vantora::testing {

// A synthesizer's options for talking to the private speech-dispatcher: never
// starting a service of its own, silent, and with short limits so a lost
// service is noticed within seconds.
inline SpeechDispatcherSynthesizer::Options privateDispatcherOptions() {
    SpeechDispatcherSynthesizer::Options chosen;
    chosen.clientName = "vantora-test";
    chosen.autospawn = false;
    chosen.volume = -100;
    chosen.callTimeout = 3.0;
    chosen.silenceTimeout = 3.0;
    chosen.perCharacter = 0.1;
    return chosen;
}

}  // namespace vantora::testing
