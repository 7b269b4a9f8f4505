#include "speech/espeak/EspeakLibrary.h"

#include <dlfcn.h>

#include <optional>

namespace vantora {

namespace {

constexpr const char* libraryName = "libespeak-ng.so.1";

template <typename Function>
bool lookUp(void* library, const char* symbol, Function& entry) {
    entry = reinterpret_cast<Function>(::dlsym(library, symbol));
    return entry != nullptr;
}

std::optional<EspeakLibrary> open() {
    // Never closed: the engine keeps its state for the program's life.
    void* library = ::dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    EspeakLibrary entries;
    const bool complete = lookUp(library, "espeak_Initialize", entries.initialize) &&
                          lookUp(library, "espeak_SetSynthCallback", entries.setSynthCallback) &&
                          lookUp(library, "espeak_SetVoiceByName", entries.setVoiceByName) &&
                          lookUp(library, "espeak_SetParameter", entries.setParameter) &&
                          lookUp(library, "espeak_Synth", entries.synth);
    if (!complete) return std::nullopt;
    return entries;
}

}  // namespace

const EspeakLibrary* EspeakLibrary::get() {
    static const std::optional<EspeakLibrary> opened = open();
    return opened ? &*opened : nullptr;
}

}  // namespace vantora
