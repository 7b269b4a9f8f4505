#pragma once

#include "sound/PiecewiseStream.h"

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
class FfmpegStream final : public PiecewiseStream {
public:
    // Nothing when the file cannot be opened or holds no audio FFmpeg can decode.
    static std::unique_ptr<FfmpegStream> open(const std::string& path, AudioFormat target);
    ~FfmpegStream() override;
    FfmpegStream(const FfmpegStream&) = delete;
    FfmpegStream& operator=(const FfmpegStream&) = delete;

    bool rewind() override;

    // The length the container states, when it is more than a guess.
    std::optional<std::size_t> statedFrames() const { return stated; }

private:
    struct Pass;
    FfmpegStream(int file, std::string path, AudioFormat target);
    bool startPass();
    bool decodeMore() override;
    bool convert();
    bool makeResampler();
    bool append(const std::uint8_t* const* input, int inputFrames);

    int file;
    std::string path;
    std::unique_ptr<Pass> pass;
};

}  // namespace vantora
