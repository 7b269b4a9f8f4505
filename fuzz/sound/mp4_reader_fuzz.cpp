// Feeds arbitrary bytes to the MP4 reader and, where it finds a track, to the
// decoder of the program's own sounds. Whatever it accepts must lie inside
// the input, and decoding must end within the frames the track states.
#include "sound/aac/AacStream.h"
#include "sound/aac/Mp4Reader.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto source = std::make_shared<vantora::MemorySource>(std::span(data, size));
    const auto track = vantora::Mp4Reader::readAudioTrack(*source);
    if (!track) return 0;
    for (const auto& sample : track->samples) {
        if (sample.offset > size || sample.size > size - sample.offset) std::abort();
    }
    auto stream = vantora::AacStream::open(source, {44100, 2});
    if (!stream) return 0;
    std::vector<std::int16_t> piece(4096 * 2);
    std::size_t frames = 0;
    for (std::size_t got = 1; got > 0;) {
        got = stream->read(piece);
        frames += got;
    }
    if (frames > stream->statedFrames()) std::abort();
    return 0;
}
