#include "sound/plugin/PluginDecoder.h"

#include "base/Paths.h"
#include "sound/plugin/DecoderPlugin.h"

#include <dlfcn.h>

namespace vantora {

PluginDecoder::PluginDecoder(std::string libraryPath) : libraryPath(std::move(libraryPath)) {}

PluginDecoder::~PluginDecoder() = default;

std::string PluginDecoder::besideProgram(std::string_view fileName) {
    return Paths::join(Paths::programDir(), std::string(fileName));
}

std::optional<PcmBuffer> PluginDecoder::decode(const std::string& path, AudioFormat target) {
    SoundDecoder* opened = decoder();
    if (opened == nullptr) return std::nullopt;
    return opened->decode(path, target);
}

std::unique_ptr<SoundStream> PluginDecoder::openStream(const std::string& path, AudioFormat target) {
    SoundDecoder* opened = decoder();
    if (opened == nullptr) return nullptr;
    return opened->openStream(path, target);
}

SoundDecoder* PluginDecoder::decoder() {
    std::call_once(opening, [this] {
        void* library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return;
        using Version = int (*)();
        using Make = SoundDecoder* (*)();
        auto version = reinterpret_cast<Version>(dlsym(library, DecoderPlugin::versionSymbol));
        auto make = reinterpret_cast<Make>(dlsym(library, DecoderPlugin::makeSymbol));
        if (version == nullptr || make == nullptr || version() != DecoderPlugin::version) {
            dlclose(library);
            return;
        }
        plugged.reset(make());
    });
    return plugged.get();
}

}  // namespace vantora
