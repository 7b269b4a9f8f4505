#pragma once

#include "sound/SoundDecoder.h"

#include <string>
#include <string_view>
#include <vector>

namespace vantora::testing {

// A decoder that reads any non-empty file as sound with one frame per byte,
// except a file whose text begins with "not audio".
class FakeSoundDecoder final : public SoundDecoder {
public:
    static constexpr std::string_view unreadable = "not audio";

    std::vector<std::string> decoded;

    std::optional<PcmBuffer> decode(const std::string& path, AudioFormat target) override;
    // The same frames, read from memory.
    std::unique_ptr<SoundStream> openStream(const std::string& path, AudioFormat target) override;
};

}  // namespace vantora::testing
