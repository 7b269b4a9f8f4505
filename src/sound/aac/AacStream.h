#pragma once

#include "sound/SoundStream.h"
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
class AacStream final : public SoundStream {
public:
    static std::unique_ptr<AacStream> open(const std::string& path, AudioFormat target);
    // The same from any source of bytes.
    static std::unique_ptr<AacStream> open(std::shared_ptr<const ByteSource> source, AudioFormat target);
    ~AacStream() override;
    AacStream(const AacStream&) = delete;
    AacStream& operator=(const AacStream&) = delete;

    AudioFormat format() const override { return target; }
    std::size_t read(std::span<std::int16_t> into) override;
    bool rewind() override;

    bool failed() const { return broken; }
    std::size_t statedFrames() const { return static_cast<std::size_t>(track.heardFrames); }

private:
    AacStream(std::shared_ptr<const ByteSource> source, Mp4AudioTrack track, AudioFormat target);
    bool startPass();
    bool decodeMore();
    void closeDecoder();
    std::size_t channels() const { return static_cast<std::size_t>(target.channels); }

    std::shared_ptr<const ByteSource> source;
    Mp4AudioTrack track;
    AudioFormat target;
    void* decoder = nullptr;
    std::size_t nextSample = 0;
    std::uint64_t toSkip = 0;
    std::vector<std::uint8_t> coded;
    // Converted frames not yet handed out, from the frame decoded last.
    std::vector<std::int16_t> pending;
    std::size_t pendingUsed = 0;
    std::size_t delivered = 0;
    bool ended = false;
    bool broken = false;
};

}  // namespace vantora
