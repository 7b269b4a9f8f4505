#pragma once

#include "sound/AudioFormat.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace vantora {

// A sound read piece by piece in the format it was opened for, so that music
// too long to keep decoded whole is decoded only a little ahead of playing.
// Used by one thread at a time.
class SoundStream {
public:
    virtual ~SoundStream() = default;

    virtual AudioFormat format() const = 0;
    // Fills the start of `into` with the next whole frames, channels
    // interleaved, and returns how many frames it wrote: fewer than fit only
    // at the end of the sound or when it can no longer be read.
    virtual std::size_t read(std::span<std::int16_t> into) = 0;
    // Goes back to the first frame; what is read again is exactly what was
    // read before. False when the sound cannot be read again.
    virtual bool rewind() = 0;
};

}  // namespace vantora
