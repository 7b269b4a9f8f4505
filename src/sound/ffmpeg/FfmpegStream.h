#pragma once

#include "sound/SoundStream.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantora {

// Decodes, piece by piece, any audio file FFmpeg can read, resampled to the
// target rate and channel count. Mono becomes both channels at its recorded
// level. At the end the decoder is drained and the resampler flushed so no
// trailing frames are lost, and the sound ends at the stream's stated
// duration so that the end padding of AAC frames leaves no gap where looping
// music meets its start.
//
// The file is opened once and read through that descriptor only: going back
// to the start decodes the same file afresh from its first byte, even when
// it was renamed or removed meanwhile, so every pass gives the same frames.
class FfmpegStream final : public SoundStream {
public:
    // Nothing when the file cannot be opened or holds no audio FFmpeg can decode.
    static std::unique_ptr<FfmpegStream> open(const std::string& path, AudioFormat target);
    ~FfmpegStream() override;
    FfmpegStream(const FfmpegStream&) = delete;
    FfmpegStream& operator=(const FfmpegStream&) = delete;

    AudioFormat format() const override { return target; }
    std::size_t read(std::span<std::int16_t> into) override;
    bool rewind() override;

    // The last read ended at a fault in the file rather than at its end.
    bool failed() const { return broken; }
    // The length the container states, when it is more than a guess.
    std::optional<std::size_t> statedFrames() const { return stated; }

private:
    struct Pass;
    FfmpegStream(int file, std::string path, AudioFormat target);
    bool startPass();
    bool decodeMore();
    bool convert();
    bool makeResampler();
    bool append(const std::uint8_t* const* input, int inputFrames);
    std::size_t channels() const { return static_cast<std::size_t>(target.channels); }

    int file;
    std::string path;
    AudioFormat target;
    std::optional<std::size_t> stated;
    std::unique_ptr<Pass> pass;
    // Converted frames not yet handed out, from the frame decoded last.
    std::vector<std::int16_t> pending;
    std::size_t pendingUsed = 0;
    std::size_t delivered = 0;
    bool ended = false;
    bool broken = false;
};

}  // namespace vantora
