#include "support/FakeAudioOutput.h"

namespace vantora::testing {

void FakeAudioOutput::loseDevice() {
    isConnected = false;
    for (auto& entry : players) entry.second.playing = false;
}

std::vector<AudioOutput::PlayerId> FakeAudioOutput::playerOrder() const {
    std::vector<PlayerId> order;
    for (const auto& entry : players) order.push_back(entry.first);
    return order;
}

bool FakeAudioOutput::open() {
    ++openAttempts;
    close();
    const bool succeeds = openResults.empty() || openResults.front();
    if (!openResults.empty()) openResults.pop_front();
    isOpen = isConnected = succeeds;
    return succeeds;
}

void FakeAudioOutput::close() {
    isOpen = isConnected = false;
    players.clear();
    buffers.clear();
    streams.clear();
    log.clear();
}

std::optional<AudioOutput::BufferId> FakeAudioOutput::upload(const PcmBuffer& buffer) {
    if (!isOpen) return std::nullopt;
    buffers[nextId] = buffer.frames();
    return nextId++;
}

std::optional<AudioOutput::PlayerId> FakeAudioOutput::addPlayer() {
    if (!isOpen) return std::nullopt;
    players[nextId] = Player{};
    return nextId++;
}

void FakeAudioOutput::setGain(PlayerId player, float gain) {
    if (auto found = players.find(player); found != players.end()) found->second.gain = gain;
}

void FakeAudioOutput::play(PlayerId player, BufferId buffer, bool loop) {
    auto found = players.find(player);
    if (found == players.end() || !buffers.contains(buffer)) return;
    found->second = Player{buffer, loop, isConnected, found->second.gain};
    log.push_back((loop ? "loop " : "play ") + std::to_string(player) + " " + std::to_string(buffer));
}

void FakeAudioOutput::loop(PlayerId player, std::shared_ptr<SoundStream> stream) {
    auto found = players.find(player);
    if (found == players.end() || !stream) return;
    found->second = Player{std::nullopt, true, isConnected, found->second.gain};
    streams[player] = std::move(stream);
    log.push_back("stream " + std::to_string(player));
}

void FakeAudioOutput::stop(PlayerId player) {
    auto found = players.find(player);
    if (found == players.end()) return;
    streams.erase(player);
    found->second.playing = false;
    log.push_back("stop " + std::to_string(player));
}

bool FakeAudioOutput::isPlaying(PlayerId player) const {
    const auto found = players.find(player);
    return found != players.end() && found->second.playing;
}

}  // namespace vantora::testing
