#pragma once

#include "sound/AudioFormat.h"
#include "sound/PcmBuffer.h"
#include "sound/SoundStream.h"

#include <memory>
#include <optional>
#include <string>

namespace vantora {

// Reads a sound file and converts it to the given format, either whole in one
// go or piece by piece.
class SoundDecoder {
public:
    virtual ~SoundDecoder() = default;

    // Nothing when the file cannot be opened or read, is not audio, or holds
    // no frames at all.
    virtual std::optional<PcmBuffer> decode(const std::string& path, AudioFormat target) = 0;
    // The same frames as decode() gives, read piecewise; nothing when the
    // file cannot be opened or holds no audio. Faults further in show as an
    // early end.
    virtual std::unique_ptr<SoundStream> openStream(const std::string& path, AudioFormat target) = 0;
};

}  // namespace vantora
