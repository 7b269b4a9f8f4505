#pragma once

#include "sound/openal/ContextAttributes.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace vantora {

struct OpenAlLibrary;

// One streaming voice on an OpenAL device of its own: mono 16-bit chunks
// queue behind one another and play without gaps. Everything but render()
// is called from one thread, on which the stream's context is made current
// for that thread only, so the sound players' context is left alone.
//
// The loopback device mixes only when render() asks, into memory, at 44,100
// Hz stereo float.
class OpenAlStream {
public:
    enum class Device { system, loopback };

    explicit OpenAlStream(Device kind = Device::system);
    ~OpenAlStream();
    OpenAlStream(const OpenAlStream&) = delete;
    OpenAlStream& operator=(const OpenAlStream&) = delete;

    // Opens the device and its one source; false when that cannot be had.
    bool open();
    void close();
    // The device is open and still reachable.
    bool connected() const;

    // A linear gain, kept across reopening.
    void setGain(float gain);
    // Queues the samples behind those queued before and makes sure they play.
    bool queue(const std::int16_t* samples, std::size_t count, int sampleRate);
    // Stops at once and drops everything queued.
    void stop();
    // Whether queued samples are still to be heard.
    bool playing();

    static constexpr int loopbackRate = ContextAttributes::loopbackRate;
    // Loopback device only, from any thread: mixes the next frames,
    // interleaved stereo; silence while the device is closed.
    std::vector<float> render(std::size_t frames);

private:
    bool makeCurrent() const;
    void recycle();

    Device kind;
    // Guards the device against render() while it opens or closes.
    mutable std::mutex deviceLock;
    // OpenAL's entry points, from the first open() on.
    const OpenAlLibrary* al = nullptr;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ALuint source = 0;
    float gain = 1.0f;
};

}  // namespace vantora
