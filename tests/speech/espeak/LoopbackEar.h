#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace vantora::testing {

// Listens to a loopback device: a thread of its own mixes it block by block
// at twice real time and keeps each block's loudest sample.
class LoopbackEar {
public:
    using Render = std::function<std::vector<float>(std::size_t frames)>;
    static constexpr std::size_t framesPerBlock = 441;  // 10 ms at 44,100 Hz
    // Louder than this counts as sound.
    static constexpr float audible = 0.01f;

    explicit LoopbackEar(Render render);
    ~LoopbackEar();
    LoopbackEar(const LoopbackEar&) = delete;
    LoopbackEar& operator=(const LoopbackEar&) = delete;

    // How many blocks have been mixed so far.
    std::size_t mark() const;
    // How many of the blocks mixed from `from` up to `to` held sound.
    std::size_t audibleBlocks(std::size_t from = 0, std::size_t to = std::numeric_limits<std::size_t>::max()) const;

private:
    Render render;
    mutable std::mutex lock;
    std::vector<float> peaks;
    std::atomic<bool> quitting{false};
    std::thread listener;
};

}  // namespace vantora::testing
