#pragma once

#include <espeak-ng/speak_lib.h>

namespace vantora {

// eSpeak NG's entry points, from its library opened on first use: a program
// whose system voice answers never loads the engine nor the audio libraries
// it brings with it.
struct EspeakLibrary {
    decltype(&::espeak_Initialize) initialize = nullptr;
    decltype(&::espeak_SetSynthCallback) setSynthCallback = nullptr;
    decltype(&::espeak_SetVoiceByName) setVoiceByName = nullptr;
    decltype(&::espeak_SetParameter) setParameter = nullptr;
    decltype(&::espeak_Synth) synth = nullptr;

    // The library, opened once on any thread; nullptr when it cannot be
    // opened or lacks an entry point.
    static const EspeakLibrary* get();
};

}  // namespace vantora
