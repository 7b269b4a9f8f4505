#include "sound/aac/AacDecoder.h"

#include "sound/aac/AacStream.h"

namespace vantora {

std::optional<PcmBuffer> AacDecoder::decode(const std::string& path, AudioFormat target) {
    const auto stream = AacStream::open(path, target);
    const auto maxFrames = static_cast<std::size_t>(maxSeconds * target.sampleRate);
    if (!stream || stream->statedFrames() > maxFrames) return std::nullopt;
    return readWhole(*stream, stream->statedFrames(), maxFrames);
}

std::unique_ptr<SoundStream> AacDecoder::openStream(const std::string& path, AudioFormat target) {
    return AacStream::open(path, target);
}

}  // namespace vantora
