#pragma once

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

namespace vantora {

// OpenAL Soft's entry points, from its library opened on first use: a start
// or a mode that plays nothing never loads it nor the audio libraries it
// brings with it.
struct OpenAlLibrary {
    decltype(&::alcOpenDevice) openDevice = nullptr;
    decltype(&::alcCloseDevice) closeDevice = nullptr;
    decltype(&::alcCreateContext) createContext = nullptr;
    decltype(&::alcDestroyContext) destroyContext = nullptr;
    decltype(&::alcMakeContextCurrent) makeContextCurrent = nullptr;
    decltype(&::alcGetIntegerv) getDeviceIntegerv = nullptr;

    decltype(&::alGetError) getError = nullptr;
    decltype(&::alIsExtensionPresent) isExtensionPresent = nullptr;
    decltype(&::alDistanceModel) distanceModel = nullptr;
    decltype(&::alGenSources) genSources = nullptr;
    decltype(&::alDeleteSources) deleteSources = nullptr;
    decltype(&::alSourcei) sourcei = nullptr;
    decltype(&::alSourcef) sourcef = nullptr;
    decltype(&::alGetSourcei) getSourcei = nullptr;
    decltype(&::alGetSourcef) getSourcef = nullptr;
    decltype(&::alSourcePlay) sourcePlay = nullptr;
    decltype(&::alSourceStop) sourceStop = nullptr;
    decltype(&::alSourceQueueBuffers) sourceQueueBuffers = nullptr;
    decltype(&::alSourceUnqueueBuffers) sourceUnqueueBuffers = nullptr;
    decltype(&::alGenBuffers) genBuffers = nullptr;
    decltype(&::alDeleteBuffers) deleteBuffers = nullptr;
    decltype(&::alBufferData) bufferData = nullptr;

    // Extensions, each nullptr when the library does not offer it.
    LPALCLOOPBACKOPENDEVICESOFT loopbackOpenDevice = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    PFNALCSETTHREADCONTEXTPROC setThreadContext = nullptr;

    // The library, opened once on any thread; nullptr when it cannot be
    // opened or lacks an entry point the program needs.
    static const OpenAlLibrary* get();
};

}  // namespace vantora
