#include "sound/aac/AacDecoder.h"

#include "sound/aac/AacStream.h"

namespace vantora {

std::optional<PcmBuffer> AacDecoder::decode(const std::string& path, AudioFormat target) {
    const auto stream = AacStream::open(path, target);
    if (!stream || stream->statedFrames() > static_cast<std::size_t>(maxSeconds * target.sampleRate)) {
        return std::nullopt;
    }
    PcmBuffer buffer{target, std::vector<std::int16_t>(stream->statedFrames() * static_cast<std::size_t>(target.channels))};
    const std::size_t got = stream->read(buffer.samples);
    buffer.samples.resize(got * static_cast<std::size_t>(target.channels));
    if (stream->failed() || got == 0) return std::nullopt;
    if (buffer.samples.capacity() > buffer.samples.size() + buffer.samples.size() / 8) buffer.samples.shrink_to_fit();
    return buffer;
}

std::unique_ptr<SoundStream> AacDecoder::openStream(const std::string& path, AudioFormat target) {
    return AacStream::open(path, target);
}

}  // namespace vantora
