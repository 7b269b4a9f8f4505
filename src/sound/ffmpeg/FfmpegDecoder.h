#pragma once

#include "sound/SoundDecoder.h"

#include <cstddef>

namespace vantora {

// Decodes any audio file FFmpeg can read from the local file system and
// resamples it to the target rate and channel count. Mono becomes both
// channels at its recorded level. The decoder is drained and the resampler
// flushed so no trailing frames are lost, and the result is trimmed to the
// stream's stated duration so that the end padding of AAC frames does not
// leave a gap where looping music meets its start.
class FfmpegDecoder final : public SoundDecoder {
public:
    // Longer sounds are refused rather than filling memory: a quarter of an
    // hour is far more than the longest theme anyone would loop.
    static constexpr double maxSeconds = 15 * 60;

    FfmpegDecoder();
    std::optional<PcmBuffer> decode(const std::string& path, AudioFormat target) override;
};

}  // namespace vantora
