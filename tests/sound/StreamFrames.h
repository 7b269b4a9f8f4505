#pragma once

#include "sound/SoundStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantora::testing {

// Every sample a two-channel stream gives from where it stands to its end,
// read in pieces of the given number of frames.
inline std::vector<std::int16_t> readAll(SoundStream& stream, std::size_t pieceFrames) {
    std::vector<std::int16_t> all;
    std::vector<std::int16_t> piece(pieceFrames * 2);
    for (;;) {
        const std::size_t got = stream.read(piece);
        all.insert(all.end(), piece.begin(), piece.begin() + std::ptrdiff_t(got * 2));
        if (got < pieceFrames) return all;
    }
}

}  // namespace vantora::testing
