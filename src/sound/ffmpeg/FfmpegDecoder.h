#pragma once

#include "sound/SoundDecoder.h"

#include <cstddef>

namespace vantora {

// Decodes any audio file FFmpeg can read from the local file system, as
// FfmpegStream describes: whole, or piece by piece through that stream.
class FfmpegDecoder final : public SoundDecoder {
public:
    // Longer sounds are refused rather than filling memory: a quarter of an
    // hour is far more than the longest theme anyone would loop.
    static constexpr double maxSeconds = 15 * 60;

    FfmpegDecoder();
    std::optional<PcmBuffer> decode(const std::string& path, AudioFormat target) override;
    std::unique_ptr<SoundStream> openStream(const std::string& path, AudioFormat target) override;
};

}  // namespace vantora
