#pragma once

#include "sound/AudioOutput.h"
#include "sound/openal/ContextAttributes.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <vector>

namespace vantora {

struct OpenAlLibrary;

// The mixer on OpenAL Soft: one source per player, each buffer uploaded once
// (the library keeps its own copy). A looping stream is a short queue of
// buffers on its source, refilled from the stream as they are played, the
// stream's start following its end within one buffer. A lost device shows
// only in ALC_CONNECTED; reopening makes a new device and context, so
// everything is made again.
//
// The loopback device mixes only when asked to, into memory, at 44,100 Hz
// stereo float: it shows exactly what would reach the speakers.
class OpenAlOutput final : public AudioOutput {
public:
    enum class Device { system, loopback };

    explicit OpenAlOutput(Device kind = Device::system);
    ~OpenAlOutput() override;
    OpenAlOutput(const OpenAlOutput&) = delete;
    OpenAlOutput& operator=(const OpenAlOutput&) = delete;

    void prepare() override;
    bool open() override;
    void close() override;
    bool connected() const override;
    std::optional<BufferId> upload(const PcmBuffer& buffer) override;
    std::optional<PlayerId> addPlayer() override;
    void setGain(PlayerId player, float gain) override;
    void play(PlayerId player, BufferId buffer, bool loop) override;
    void loop(PlayerId player, std::shared_ptr<SoundStream> stream) override;
    void refill() override;
    void stop(PlayerId player) override;
    bool isPlaying(PlayerId player) const override;

    // The players in the order they were made on the open device.
    const std::vector<PlayerId>& players() const { return sources; }
    // What a player holds and how far into it it has got.
    std::optional<BufferId> bufferOf(PlayerId player) const;
    std::size_t framesPlayed(PlayerId player) const;
    float gainOf(PlayerId player) const;

    static constexpr int loopbackRate = ContextAttributes::loopbackRate;
    // A stream is queued this many seconds ahead, so that refilling late now
    // and then leaves no gap.
    static constexpr int streamBuffers = 4;
    static constexpr double streamBufferSeconds = 0.5;
    // Loopback device only: mixes the next frames, interleaved stereo.
    std::vector<float> render(std::size_t frames);

private:
    struct Streaming {
        std::shared_ptr<SoundStream> stream;
        std::array<ALuint, streamBuffers> buffers{};
    };

    bool owns(PlayerId player) const;
    ALCdevice* openDevice() const;
    bool fill(Streaming& streaming, ALuint buffer);
    void endStream(PlayerId player);

    Device kind;
    // OpenAL's entry points, from the first open() on.
    const OpenAlLibrary* al = nullptr;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::vector<ALuint> buffers;
    std::vector<ALuint> sources;
    std::map<PlayerId, Streaming> streams;
    // What the next stream buffer is read into before OpenAL copies it.
    std::vector<std::int16_t> streamPiece;
};

}  // namespace vantora
