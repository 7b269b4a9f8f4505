#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vantora {

// Where the bytes of an MP4 file come from: the file itself, or memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Fills `into` from `offset`; false unless every byte could be read.
    virtual bool read(std::uint64_t offset, std::span<std::uint8_t> into) const = 0;
};

// Bytes already in memory, which must outlive the source.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes(bytes) {}
    std::uint64_t size() const override { return bytes.size(); }
    bool read(std::uint64_t offset, std::span<std::uint8_t> into) const override {
        if (offset > bytes.size() || into.size() > bytes.size() - offset) return false;
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
        return true;
    }

private:
    std::span<const std::uint8_t> bytes;
};

// The first AAC-LC audio track of an MP4 (.m4a) file: its decoder setup,
// where each of its coded frames lies, and which decoded frames are heard.
struct Mp4AudioTrack {
    struct Sample {
        std::uint64_t offset = 0;
        std::uint32_t size = 0;
    };
    // The AudioSpecificConfig the decoder is set up with.
    std::vector<std::uint8_t> decoderConfig;
    int sampleRate = 0;
    int channels = 0;
    std::vector<Sample> samples;
    // The encoder's priming: decoded frames before the first one heard.
    std::uint64_t skipFrames = 0;
    // How many frames are heard after the priming, as the edit list and the
    // track's duration state, and no more than its coded frames hold.
    std::uint64_t heardFrames = 0;
};

// Reads the boxes of an MP4 file from an untrusted source. Every size and
// count is checked against the file and against limits far above any real
// sound, so a damaged or hostile file gives nothing rather than a crash or a
// huge allocation. Only the plain shape is taken: one edit that skips whole
// frames' worth of priming, one sample description, frames of 1024 samples
// whose rate matches the track's clock, mono or stereo.
namespace Mp4Reader {

// The moov box is read whole; an hour of frames needs well under a megabyte.
inline constexpr std::uint64_t maxMovieBytes = 16u << 20;
inline constexpr std::uint32_t maxSamples = 1u << 20;
inline constexpr std::uint32_t maxSampleBytes = 1u << 16;

std::optional<Mp4AudioTrack> readAudioTrack(const ByteSource& source);

}  // namespace Mp4Reader

}  // namespace vantora
