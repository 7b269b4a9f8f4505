#include "sound/openal/LoopbackRender.h"

#include "sound/openal/OpenAlLibrary.h"

namespace vantora {

std::vector<float> renderLoopback(ALCdevice* device, std::size_t frames) {
    std::vector<float> samples(frames * 2, 0.0f);
    if (device == nullptr || frames == 0) return samples;
    // A device was opened, so the library is there.
    const OpenAlLibrary* al = OpenAlLibrary::get();
    if (al->renderSamples != nullptr) al->renderSamples(device, samples.data(), static_cast<ALCsizei>(frames));
    return samples;
}

}  // namespace vantora
