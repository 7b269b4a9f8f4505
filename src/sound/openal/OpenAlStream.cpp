#include "sound/openal/OpenAlStream.h"

#include "sound/openal/LoopbackRender.h"
#include "sound/openal/OpenAlLibrary.h"

#include <algorithm>

namespace vantora {

OpenAlStream::OpenAlStream(Device kind) : kind(kind) {}

OpenAlStream::~OpenAlStream() { close(); }

bool OpenAlStream::makeCurrent() const {
    return al->setThreadContext != nullptr && context != nullptr && al->setThreadContext(context) != ALC_FALSE;
}

bool OpenAlStream::open() {
    close();
    std::lock_guard guard(deviceLock);
    // Without the library there is no device to open.
    al = OpenAlLibrary::get();
    if (al == nullptr) return false;
    if (kind == Device::system) {
        device = al->openDevice(nullptr);
    } else {
        device = al->loopbackOpenDevice != nullptr ? al->loopbackOpenDevice(nullptr) : nullptr;
    }
    if (device == nullptr) return false;
    context = al->createContext(device, kind == Device::loopback ? ContextAttributes::loopbackDevice
                                                                  : ContextAttributes::systemDevice);
    if (context == nullptr || !makeCurrent()) {
        if (context != nullptr) al->destroyContext(context);
        al->closeDevice(device);
        context = nullptr;
        device = nullptr;
        return false;
    }
    al->distanceModel(AL_NONE);
    al->getError();
    al->genSources(1, &source);
    if (al->getError() != AL_NO_ERROR) source = 0;
    if (source != 0) {
        // The voice comes from straight ahead, as recorded.
        al->sourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        al->sourcef(source, AL_GAIN, gain);
    }
    return source != 0;
}

void OpenAlStream::close() {
    std::lock_guard guard(deviceLock);
    if (context != nullptr && makeCurrent()) {
        if (source != 0) {
            al->sourceStop(source);
            recycle();
            al->deleteSources(1, &source);
        }
        al->setThreadContext(nullptr);
    }
    source = 0;
    if (context != nullptr) al->destroyContext(context);
    context = nullptr;
    if (device != nullptr) al->closeDevice(device);
    device = nullptr;
}

bool OpenAlStream::connected() const {
    if (device == nullptr || source == 0) return false;
    ALCint value = ALC_TRUE;
    al->getDeviceIntegerv(device, ALC_CONNECTED, 1, &value);
    return value != ALC_FALSE;
}

void OpenAlStream::setGain(float value) {
    gain = std::max(value, 0.0f);
    if (source != 0) al->sourcef(source, AL_GAIN, gain);
}

// Frees the buffers the source has played (all of them once it stopped), so
// that playing again never starts an old chunk over.
void OpenAlStream::recycle() {
    if (source == 0) return;
    ALint processed = 0;
    al->getSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        al->sourceUnqueueBuffers(source, 1, &buffer);
        if (buffer != 0) al->deleteBuffers(1, &buffer);
    }
}

bool OpenAlStream::queue(const std::int16_t* samples, std::size_t count, int sampleRate) {
    const auto bytes = count * sizeof(std::int16_t);
    if (source == 0 || count == 0 || bytes > 0x7fffffff || sampleRate <= 0) return false;
    recycle();
    al->getError();
    ALuint buffer = 0;
    al->genBuffers(1, &buffer);
    if (al->getError() != AL_NO_ERROR) return false;
    al->bufferData(buffer, AL_FORMAT_MONO16, samples, static_cast<ALsizei>(bytes), sampleRate);
    al->sourceQueueBuffers(source, 1, &buffer);
    if (al->getError() != AL_NO_ERROR) {
        al->deleteBuffers(1, &buffer);
        return false;
    }
    ALint state = AL_STOPPED;
    al->getSourcei(source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) al->sourcePlay(source);
    return true;
}

void OpenAlStream::stop() {
    if (source == 0) return;
    al->sourceStop(source);
    recycle();
}

bool OpenAlStream::playing() {
    if (source == 0) return false;
    ALint state = AL_STOPPED;
    al->getSourcei(source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) recycle();
    return state == AL_PLAYING;
}

std::vector<float> OpenAlStream::render(std::size_t frames) {
    std::lock_guard guard(deviceLock);
    if (kind != Device::loopback) return std::vector<float>(frames * 2, 0.0f);
    return renderLoopback(device, frames);
}

}  // namespace vantora
