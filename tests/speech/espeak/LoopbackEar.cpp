#include "LoopbackEar.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vantora::testing {

LoopbackEar::LoopbackEar(Render render) : render(std::move(render)) {
    listener = std::thread([this] {
        while (!quitting) {
            const auto samples = this->render(framesPerBlock);
            float peak = 0;
            for (const float sample : samples) peak = std::max(peak, std::fabs(sample));
            {
                std::lock_guard guard(lock);
                peaks.push_back(peak);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

LoopbackEar::~LoopbackEar() {
    quitting = true;
    listener.join();
}

std::size_t LoopbackEar::mark() const {
    std::lock_guard guard(lock);
    return peaks.size();
}

std::size_t LoopbackEar::audibleBlocks(std::size_t from, std::size_t to) const {
    std::lock_guard guard(lock);
    to = std::min(to, peaks.size());
    if (from >= to) return 0;
    return static_cast<std::size_t>(std::count_if(peaks.begin() + static_cast<long>(from),
                                                  peaks.begin() + static_cast<long>(to),
                                                  [](float peak) { return peak > audible; }));
}

}  // namespace vantora::testing
