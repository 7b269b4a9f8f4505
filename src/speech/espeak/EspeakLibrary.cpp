#include "speech/espeak/EspeakLibrary.h"

#include "base/RuntimeLibrary.h"

#include <optional>

namespace vantora {

namespace {

std::optional<EspeakLibrary> open() {
    // Never closed: the engine keeps its state for the program's life.
    const auto library = RuntimeLibrary::open("libespeak-ng.so.1");
    EspeakLibrary entries;
    const bool complete = library.find("espeak_Initialize", entries.initialize) &&
                          library.find("espeak_SetSynthCallback", entries.setSynthCallback) &&
                          library.find("espeak_SetVoiceByName", entries.setVoiceByName) &&
                          library.find("espeak_SetParameter", entries.setParameter) &&
                          library.find("espeak_Synth", entries.synth);
    if (!complete) return std::nullopt;
    return entries;
}

}  // namespace

const EspeakLibrary* EspeakLibrary::get() {
    static const std::optional<EspeakLibrary> opened = open();
    return opened ? &*opened : nullptr;
}

}  // namespace vantora
