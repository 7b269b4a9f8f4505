/*
 * Opens an FfmpegStream for either call, and returns it as it is or has readWhole turn it into one
 * buffer.
 */
#include "sound/ffmpeg/FfmpegDecoder.h"

#include "sound/ffmpeg/FfmpegStream.h"

extern "C" {
#include <libavutil/log.h>
}

namespace vantora {

// The level is global to libavutil, so this quiets its other users in the process too.
FfmpegDecoder::FfmpegDecoder() { av_log_set_level(AV_LOG_QUIET); }

std::optional<PcmBuffer> FfmpegDecoder::decode(const std::string& path, AudioFormat target) {
    const auto stream = FfmpegStream::open(path, target);
    if (!stream) return std::nullopt;
    // The limit is in frames: 900 seconds at 48000 Hz are 43200000.
    return readWhole(*stream, stream->statedFrames(), static_cast<std::size_t>(maxSeconds * target.sampleRate));
}

std::unique_ptr<SoundStream> FfmpegDecoder::openStream(const std::string& path, AudioFormat target) {
    return FfmpegStream::open(path, target);
}

}  // namespace vantora
