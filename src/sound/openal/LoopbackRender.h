#pragma once

#include <AL/alc.h>

#include <cstddef>
#include <vector>

namespace vantora {

// Renders frames of stereo float samples from a loopback device; silence when
// the device cannot render.
std::vector<float> renderLoopback(ALCdevice* device, std::size_t frames);

}  // namespace vantora
