#include "sound/openal/LoopbackRender.h"

#include <AL/alext.h>

namespace vantora {

std::vector<float> renderLoopback(ALCdevice* device, std::size_t frames) {
    std::vector<float> samples(frames * 2, 0.0f);
    if (device == nullptr || frames == 0) return samples;
    const auto renderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(device, "alcRenderSamplesSOFT"));
    if (renderSamples != nullptr) renderSamples(device, samples.data(), static_cast<ALCsizei>(frames));
    return samples;
}

}  // namespace vantora
