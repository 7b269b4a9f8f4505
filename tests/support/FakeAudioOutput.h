#pragma once

#include "sound/AudioOutput.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace vantora::testing {

// An audio output that remembers what was asked of it. Opening can be made
// to fail, and the device can be lost as a real one is: every player stops
// and only connected() tells.
class FakeAudioOutput final : public AudioOutput {
public:
    struct Player {
        std::optional<BufferId> buffer;
        bool loop = false;
        bool playing = false;
        float gain = 1;
    };

    // The outcomes of the next open() calls; once used up, opening succeeds.
    std::deque<bool> openResults;
    int openAttempts = 0;
    // "stop <player>", "play <player> <buffer>" / "loop <player> <buffer>"
    // and "stream <player>", in order, since the device last opened.
    std::vector<std::string> log;
    std::map<PlayerId, Player> players;
    // Frame counts of the buffers on the open device.
    std::map<BufferId, std::size_t> buffers;
    // The streams the players loop, and how often refill() was called.
    std::map<PlayerId, std::shared_ptr<SoundStream>> streams;
    int refills = 0;

    void loseDevice();
    // The players in the order they were made on the open device.
    std::vector<PlayerId> playerOrder() const;

    bool open() override;
    void close() override;
    bool connected() const override { return isOpen && isConnected; }
    std::optional<BufferId> upload(const PcmBuffer& buffer) override;
    std::optional<PlayerId> addPlayer() override;
    void setGain(PlayerId player, float gain) override;
    void play(PlayerId player, BufferId buffer, bool loop) override;
    void loop(PlayerId player, std::shared_ptr<SoundStream> stream) override;
    void refill() override { ++refills; }
    void stop(PlayerId player) override;
    bool isPlaying(PlayerId player) const override;

private:
    bool isOpen = false;
    bool isConnected = false;
    std::uint32_t nextId = 1;
};

}  // namespace vantora::testing
