#pragma once

#include "sound/AudioFormat.h"
#include "sound/PcmBuffer.h"
#include "sound/SoundStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vantora {

// A stream that decodes a little at a time into a queue of converted samples
// and hands them out in whole frames, ending at the length the file states
// when it states one. Header-only: the decoder libraries build it in.
class PiecewiseStream : public SoundStream {
public:
    AudioFormat format() const final { return target; }

    std::size_t read(std::span<std::int16_t> into) final {
        const std::size_t wanted = into.size() / channels();
        std::size_t written = 0;
        while (written < wanted && !ended) {
            const std::size_t left = stated ? *stated - delivered : wanted;
            if (left == 0) {
                ended = true;
                break;
            }
            if (pendingUsed == pending.size()) {
                pending.clear();
                pendingUsed = 0;
                if (!decodeMore()) ended = true;
                continue;
            }
            const std::size_t frames = std::min({wanted - written, left, (pending.size() - pendingUsed) / channels()});
            std::copy_n(pending.begin() + static_cast<std::ptrdiff_t>(pendingUsed), frames * channels(),
                        into.begin() + static_cast<std::ptrdiff_t>(written * channels()));
            pendingUsed += frames * channels();
            written += frames;
            delivered += frames;
        }
        return written;
    }

    // The last read ended at a fault in the file rather than at its end.
    bool failed() const { return broken; }

protected:
    explicit PiecewiseStream(AudioFormat target) : target(target) {}

    // Appends converted samples to `pending`; false at the end, or at a fault
    // after setting `broken`.
    virtual bool decodeMore() = 0;

    // Forgets what was decoded, for a pass from the first frame.
    void restartQueue() {
        pending.clear();
        pendingUsed = delivered = 0;
        ended = broken = false;
    }

    std::size_t channels() const { return static_cast<std::size_t>(target.channels); }

    AudioFormat target;
    // The length the file states, when it is more than a guess.
    std::optional<std::size_t> stated;
    // Converted samples not yet handed out, from the frame decoded last.
    std::vector<std::int16_t> pending;
    bool broken = false;

private:
    std::size_t pendingUsed = 0;
    std::size_t delivered = 0;
    bool ended = false;
};

// Reads a stream from where it stands to its end into one buffer; nothing when
// it breaks, gives no frames, or runs past `maxFrames`. The stated length only
// reserves room, so a file that claims more than it holds costs no memory for it.
inline std::optional<PcmBuffer> readWhole(PiecewiseStream& stream, std::optional<std::size_t> stated,
                                          std::size_t maxFrames) {
    constexpr std::size_t pieceFrames = 16384;
    const AudioFormat target = stream.format();
    const auto channels = static_cast<std::size_t>(target.channels);
    PcmBuffer buffer{target, {}};
    if (stated && *stated <= maxFrames) buffer.samples.reserve(*stated * channels);
    std::vector<std::int16_t> piece(pieceFrames * channels);
    for (;;) {
        const std::size_t got = stream.read(piece);
        buffer.samples.insert(buffer.samples.end(), piece.begin(),
                              piece.begin() + static_cast<std::ptrdiff_t>(got * channels));
        if (buffer.frames() > maxFrames) return std::nullopt;
        if (got < pieceFrames) break;
    }
    if (stream.failed() || buffer.frames() == 0) return std::nullopt;
    if (buffer.samples.capacity() > buffer.samples.size() + buffer.samples.size() / 8) buffer.samples.shrink_to_fit();
    return buffer;
}

}  // namespace vantora
