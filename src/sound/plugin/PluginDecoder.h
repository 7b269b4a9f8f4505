#pragma once

#include "sound/SoundDecoder.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace vantora {

// A decoder kept in a library of its own, opened the first time a sound is
// decoded, so that a program starting up or running a mode without sound
// never loads the decoding libraries. A library that is missing or does not
// fit decodes nothing. The library stays loaded for the life of the process.
// May be used from any thread.
class PluginDecoder final : public SoundDecoder {
public:
    explicit PluginDecoder(std::string libraryPath);
    ~PluginDecoder() override;
    PluginDecoder(const PluginDecoder&) = delete;
    PluginDecoder& operator=(const PluginDecoder&) = delete;

    // One of the program's decoder libraries (named in DecoderPlugin), beside the program.
    static std::string besideProgram(std::string_view fileName);

    std::optional<PcmBuffer> decode(const std::string& path, AudioFormat target) override;
    // The stream is made by the library, which is never unloaded.
    std::unique_ptr<SoundStream> openStream(const std::string& path, AudioFormat target) override;

private:
    SoundDecoder* decoder();

    std::string libraryPath;
    std::once_flag opening;
    std::unique_ptr<SoundDecoder> plugged;
};

}  // namespace vantora
