#include "sound/openal/OpenAlStream.h"

#include "sound/openal/LoopbackRender.h"

#include <AL/alext.h>
#include <algorithm>

namespace vantora {
namespace {

using SetThreadContext = ALCboolean(ALC_APIENTRY*)(ALCcontext*);

SetThreadContext setThreadContext() {
    if (alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context") == ALC_FALSE) return nullptr;
    return reinterpret_cast<SetThreadContext>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
}

}  // namespace

OpenAlStream::OpenAlStream(Device kind) : kind(kind) {}

OpenAlStream::~OpenAlStream() { close(); }

bool OpenAlStream::makeCurrent() const {
    const auto set = setThreadContext();
    return set != nullptr && context != nullptr && set(context) != ALC_FALSE;
}

bool OpenAlStream::open() {
    close();
    std::lock_guard guard(deviceLock);
    if (kind == Device::system) {
        device = alcOpenDevice(nullptr);
    } else {
        const auto openLoopback =
            reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        device = openLoopback != nullptr ? openLoopback(nullptr) : nullptr;
    }
    if (device == nullptr) return false;
    const ALCint loopbackAttributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                         ALC_FREQUENCY, loopbackRate, ALC_HRTF_SOFT, ALC_FALSE,
                                         ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
    context = alcCreateContext(device, kind == Device::loopback ? loopbackAttributes : nullptr);
    if (context == nullptr || !makeCurrent()) {
        if (context != nullptr) alcDestroyContext(context);
        alcCloseDevice(device);
        context = nullptr;
        device = nullptr;
        return false;
    }
    alDistanceModel(AL_NONE);
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) source = 0;
    if (source != 0) {
        // The voice comes from straight ahead, as recorded.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(source, AL_GAIN, gain);
    }
    return source != 0;
}

void OpenAlStream::close() {
    std::lock_guard guard(deviceLock);
    if (context != nullptr && makeCurrent()) {
        if (source != 0) {
            alSourceStop(source);
            recycle();
            alDeleteSources(1, &source);
        }
        setThreadContext()(nullptr);
    }
    source = 0;
    if (context != nullptr) alcDestroyContext(context);
    context = nullptr;
    if (device != nullptr) alcCloseDevice(device);
    device = nullptr;
}

bool OpenAlStream::connected() const {
    if (device == nullptr || source == 0) return false;
    ALCint value = ALC_TRUE;
    alcGetIntegerv(device, ALC_CONNECTED, 1, &value);
    return value != ALC_FALSE;
}

void OpenAlStream::setGain(float value) {
    gain = std::max(value, 0.0f);
    if (source != 0) alSourcef(source, AL_GAIN, gain);
}

// Frees the buffers the source has played (all of them once it stopped), so
// that playing again never starts an old chunk over.
void OpenAlStream::recycle() {
    if (source == 0) return;
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        if (buffer != 0) alDeleteBuffers(1, &buffer);
    }
}

bool OpenAlStream::queue(const std::int16_t* samples, std::size_t count, int sampleRate) {
    const auto bytes = count * sizeof(std::int16_t);
    if (source == 0 || count == 0 || bytes > 0x7fffffff || sampleRate <= 0) return false;
    recycle();
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return false;
    alBufferData(buffer, AL_FORMAT_MONO16, samples, static_cast<ALsizei>(bytes), sampleRate);
    alSourceQueueBuffers(source, 1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return false;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) alSourcePlay(source);
    return true;
}

void OpenAlStream::stop() {
    if (source == 0) return;
    alSourceStop(source);
    recycle();
}

bool OpenAlStream::playing() {
    if (source == 0) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) recycle();
    return state == AL_PLAYING;
}

std::vector<float> OpenAlStream::render(std::size_t frames) {
    std::lock_guard guard(deviceLock);
    if (kind != Device::loopback) return std::vector<float>(frames * 2, 0.0f);
    return renderLoopback(device, frames);
}

}  // namespace vantora
