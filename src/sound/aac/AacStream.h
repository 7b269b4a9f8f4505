#pragma once

#include "sound/PiecewiseStream.h"
#include "sound/aac/Mp4Reader.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vantora {

// Decodes, piece by piece, the AAC-LC track of an MP4 file with libfaad2,
// giving exactly the frames FFmpeg gives for it: the encoder's priming left
// out as the edit list says, the end cut at the edit's stated length, each
// sample rounded to 16 bits as swresample rounds it, and mono copied to
// every channel at its recorded level. Files it cannot give that way (other
// codecs or layouts, another rate than the target, edits it cannot follow)
// are refused, so the caller can have them decoded another way.
//
// The file is opened once and read through that descriptor only, so every
// pass after a rewind gives the same frames.
class AacStream final : public PiecewiseStream {
public:
    static std::unique_ptr<AacStream> open(const std::string& path, AudioFormat target);
    // The same from any source of bytes.
    static std::unique_ptr<AacStream> open(std::shared_ptr<const ByteSource> source, AudioFormat target);
    ~AacStream() override;
    AacStream(const AacStream&) = delete;
    AacStream& operator=(const AacStream&) = delete;

    bool rewind() override;

    std::size_t statedFrames() const { return static_cast<std::size_t>(track.heardFrames); }

private:
    AacStream(std::shared_ptr<const ByteSource> source, Mp4AudioTrack track, AudioFormat target);
    bool startPass();
    bool decodeMore() override;
    void closeDecoder();

    std::shared_ptr<const ByteSource> source;
    Mp4AudioTrack track;
    void* decoder = nullptr;
    std::size_t nextSample = 0;
    std::uint64_t toSkip = 0;
    std::vector<std::uint8_t> coded;
};

}  // namespace vantora
