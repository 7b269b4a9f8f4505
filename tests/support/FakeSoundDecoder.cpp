#include "support/FakeSoundDecoder.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace vantora::testing {
namespace {

class MemoryStream final : public SoundStream {
public:
    explicit MemoryStream(PcmBuffer buffer) : buffer(std::move(buffer)) {}
    AudioFormat format() const override { return buffer.format; }
    std::size_t read(std::span<std::int16_t> into) override {
        const auto channels = static_cast<std::size_t>(buffer.format.channels);
        const std::size_t frames = std::min(into.size() / channels, buffer.frames() - next);
        std::copy_n(buffer.samples.begin() + static_cast<std::ptrdiff_t>(next * channels), frames * channels,
                    into.begin());
        next += frames;
        return frames;
    }
    bool rewind() override {
        next = 0;
        return true;
    }

private:
    PcmBuffer buffer;
    std::size_t next = 0;
};

}  // namespace

std::optional<PcmBuffer> FakeSoundDecoder::decode(const std::string& path, AudioFormat target) {
    decoded.push_back(path);
    std::ifstream file(path, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (content.empty() || content.starts_with(unreadable)) return std::nullopt;
    PcmBuffer buffer{target, {}};
    buffer.samples.assign(content.size() * static_cast<std::size_t>(target.channels), 1000);
    return buffer;
}

std::unique_ptr<SoundStream> FakeSoundDecoder::openStream(const std::string& path, AudioFormat target) {
    auto buffer = decode(path, target);
    if (!buffer) return nullptr;
    return std::make_unique<MemoryStream>(std::move(*buffer));
}

}  // namespace vantora::testing
