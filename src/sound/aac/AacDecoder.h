#pragma once

#include "sound/SoundDecoder.h"

namespace vantora {

// Decodes the AAC-LC sounds in MP4 files that AacStream takes, whole or
// piece by piece; anything else gives nothing.
class AacDecoder final : public SoundDecoder {
public:
    // Longer sounds are refused rather than filling memory.
    static constexpr double maxSeconds = 15 * 60;

    std::optional<PcmBuffer> decode(const std::string& path, AudioFormat target) override;
    std::unique_ptr<SoundStream> openStream(const std::string& path, AudioFormat target) override;
};

}  // namespace vantora
