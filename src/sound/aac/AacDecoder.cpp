#include "sound/aac/AacDecoder.h"

#include "sound/aac/AacStream.h"

#include <vector>

namespace vantora {
namespace {

constexpr std::size_t pieceFrames = 16384;

}  // namespace

// Read piece by piece: the length the file states only reserves room, so a
// file that claims more than it holds costs no memory for it.
std::optional<PcmBuffer> AacDecoder::decode(const std::string& path, AudioFormat target) {
    const auto stream = AacStream::open(path, target);
    const auto maxFrames = static_cast<std::size_t>(maxSeconds * target.sampleRate);
    if (!stream || stream->statedFrames() > maxFrames) return std::nullopt;
    const auto channels = static_cast<std::size_t>(target.channels);
    PcmBuffer buffer{target, {}};
    buffer.samples.reserve(stream->statedFrames() * channels);
    std::vector<std::int16_t> piece(pieceFrames * channels);
    for (;;) {
        const std::size_t got = stream->read(piece);
        buffer.samples.insert(buffer.samples.end(), piece.begin(),
                              piece.begin() + static_cast<std::ptrdiff_t>(got * channels));
        if (got < pieceFrames) break;
    }
    if (stream->failed() || buffer.frames() == 0) return std::nullopt;
    if (buffer.samples.capacity() > buffer.samples.size() + buffer.samples.size() / 8) buffer.samples.shrink_to_fit();
    return buffer;
}

std::unique_ptr<SoundStream> AacDecoder::openStream(const std::string& path, AudioFormat target) {
    return AacStream::open(path, target);
}

}  // namespace vantora
