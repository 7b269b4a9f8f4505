#include "sound/ffmpeg/FfmpegDecoder.h"

#include "sound/ffmpeg/FfmpegStream.h"

extern "C" {
#include <libavutil/log.h>
}

#include <vector>

namespace vantora {
namespace {

constexpr std::size_t pieceFrames = 16384;

}  // namespace

FfmpegDecoder::FfmpegDecoder() { av_log_set_level(AV_LOG_QUIET); }

std::optional<PcmBuffer> FfmpegDecoder::decode(const std::string& path, AudioFormat target) {
    const auto stream = FfmpegStream::open(path, target);
    if (!stream) return std::nullopt;
    const auto maxFrames = static_cast<std::size_t>(maxSeconds * target.sampleRate);
    const auto channels = static_cast<std::size_t>(target.channels);
    PcmBuffer buffer{target, {}};
    if (const auto stated = stream->statedFrames(); stated && *stated <= maxFrames) {
        buffer.samples.reserve(*stated * channels);
    }
    std::vector<std::int16_t> piece(pieceFrames * channels);
    for (;;) {
        const std::size_t got = stream->read(piece);
        buffer.samples.insert(buffer.samples.end(), piece.begin(),
                              piece.begin() + static_cast<std::ptrdiff_t>(got * channels));
        if (buffer.frames() > maxFrames) return std::nullopt;
        if (got < pieceFrames) break;
    }
    if (stream->failed() || buffer.frames() == 0) return std::nullopt;
    if (buffer.samples.capacity() > buffer.samples.size() + buffer.samples.size() / 8) buffer.samples.shrink_to_fit();
    return buffer;
}

std::unique_ptr<SoundStream> FfmpegDecoder::openStream(const std::string& path, AudioFormat target) {
    return FfmpegStream::open(path, target);
}

}  // namespace vantora
