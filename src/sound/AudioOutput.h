#pragma once

#include "sound/PcmBuffer.h"
#include "sound/SoundStream.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace vantora {

// A mixer on one output device: buffers uploaded once, players that each play
// one buffer or one looping stream at a time with their own gain. Closing the
// device drops every buffer, stream and player on it; after reopening they
// are made again.
class AudioOutput {
public:
    using BufferId = std::uint32_t;
    using PlayerId = std::uint32_t;

    static constexpr double refillInterval = 0.5;

    virtual ~AudioOutput() = default;

    // Loads what opening a device needs, on any thread and at most once, so
    // that the thread that opens it later does not wait for that.
    virtual void prepare() {}

    // Opens the device and starts mixing; false when no device can be had.
    virtual bool open() = 0;
    virtual void close() = 0;
    // The device is open and still reachable; a lost device stops every
    // player without any other sign.
    virtual bool connected() const = 0;

    virtual std::optional<BufferId> upload(const PcmBuffer& buffer) = 0;
    virtual std::optional<PlayerId> addPlayer() = 0;

    // A linear gain, 1 leaving the samples as they are.
    virtual void setGain(PlayerId player, float gain) = 0;
    // Stops whatever the player was playing and plays the buffer from its start.
    virtual void play(PlayerId player, BufferId buffer, bool loop) = 0;
    // Stops whatever the player was playing and plays the stream from its
    // start, going back to its start whenever it ends, without a gap. The
    // player holds only a little of it ahead: refill() tops that up.
    virtual void loop(PlayerId player, std::shared_ptr<SoundStream> stream) = 0;
    // Replaces what looping players have played by what comes next in their
    // streams. Called at least every refillInterval seconds while they play.
    virtual void refill() = 0;
    virtual void stop(PlayerId player) = 0;
    virtual bool isPlaying(PlayerId player) const = 0;
};

}  // namespace vantora
