#include "sound/openal/OpenAlOutput.h"

#include "sound/openal/LoopbackRender.h"

#include <AL/alext.h>
#include <algorithm>

namespace vantora {
namespace {

LPALCLOOPBACKOPENDEVICESOFT loopbackOpen() {
    return reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
}

ALenum alFormatFor(const AudioFormat& format) {
    if (format.channels == 1) return AL_FORMAT_MONO16;
    if (format.channels == 2) return AL_FORMAT_STEREO16;
    return AL_NONE;
}

}  // namespace

OpenAlOutput::OpenAlOutput(Device kind) : kind(kind) {}

OpenAlOutput::~OpenAlOutput() { close(); }

ALCdevice* OpenAlOutput::openDevice() const {
    if (kind == Device::system) return alcOpenDevice(nullptr);
    const auto open = loopbackOpen();
    return open != nullptr ? open(nullptr) : nullptr;
}

bool OpenAlOutput::open() {
    close();
    device = openDevice();
    if (device == nullptr) return false;
    // The loopback mix is exact: float samples at the sounds' own rate,
    // without headphone filtering or a limiter shaping the output.
    const ALCint loopbackAttributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                         ALC_FREQUENCY, loopbackRate, ALC_HRTF_SOFT, ALC_FALSE,
                                         ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
    context = alcCreateContext(device, kind == Device::loopback ? loopbackAttributes : nullptr);
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
        close();
        return false;
    }
    // Sounds play as recorded, whatever the listener's position.
    alDistanceModel(AL_NONE);
    return alGetError() == AL_NO_ERROR;
}

void OpenAlOutput::close() {
    if (context != nullptr) {
        alcMakeContextCurrent(context);
        if (!sources.empty()) {
            for (const ALuint source : sources) alSourceStop(source);
            alDeleteSources(static_cast<ALsizei>(sources.size()), sources.data());
        }
        for (const auto& [player, streaming] : streams) alDeleteBuffers(streamBuffers, streaming.buffers.data());
        if (!buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    sources.clear();
    buffers.clear();
    streams.clear();
    context = nullptr;
    if (device != nullptr) alcCloseDevice(device);
    device = nullptr;
}

bool OpenAlOutput::connected() const {
    if (device == nullptr || context == nullptr) return false;
    ALCint value = ALC_TRUE;
    alcGetIntegerv(device, ALC_CONNECTED, 1, &value);
    return value != ALC_FALSE;
}

std::optional<AudioOutput::BufferId> OpenAlOutput::upload(const PcmBuffer& buffer) {
    const ALenum format = alFormatFor(buffer.format);
    const auto bytes = buffer.samples.size() * sizeof(std::int16_t);
    if (context == nullptr || format == AL_NONE || bytes == 0 || bytes > 0x7fffffff) return std::nullopt;
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) return std::nullopt;
    alBufferData(id, format, buffer.samples.data(), static_cast<ALsizei>(bytes), buffer.format.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &id);
        return std::nullopt;
    }
    buffers.push_back(id);
    return id;
}

std::optional<AudioOutput::PlayerId> OpenAlOutput::addPlayer() {
    if (context == nullptr) return std::nullopt;
    alGetError();
    ALuint id = 0;
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR) return std::nullopt;
    // Stereo sounds go to the left and right speakers as they are instead of
    // being placed in a virtual room.
    alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
    if (alIsExtensionPresent("AL_SOFT_direct_channels")) alSourcei(id, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alGetError();
    sources.push_back(id);
    return id;
}

bool OpenAlOutput::owns(PlayerId player) const {
    return context != nullptr && std::ranges::find(sources, player) != sources.end();
}

void OpenAlOutput::setGain(PlayerId player, float gain) {
    if (owns(player)) alSourcef(player, AL_GAIN, std::max(gain, 0.0f));
}

void OpenAlOutput::play(PlayerId player, BufferId buffer, bool loop) {
    if (!owns(player) || std::ranges::find(buffers, buffer) == buffers.end()) return;
    endStream(player);
    alSourceStop(player);
    alSourcei(player, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(player, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(player);
}

void OpenAlOutput::loop(PlayerId player, std::shared_ptr<SoundStream> stream) {
    if (!owns(player) || !stream || alFormatFor(stream->format()) == AL_NONE) return;
    endStream(player);
    alSourceStop(player);
    alSourcei(player, AL_BUFFER, 0);
    alSourcei(player, AL_LOOPING, AL_FALSE);
    if (!stream->rewind()) return;
    Streaming streaming{std::move(stream), {}};
    alGetError();
    alGenBuffers(streamBuffers, streaming.buffers.data());
    if (alGetError() != AL_NO_ERROR) return;
    for (const ALuint buffer : streaming.buffers) {
        if (!fill(streaming, buffer)) break;
        alSourceQueueBuffers(player, 1, &buffer);
    }
    streams.insert_or_assign(player, std::move(streaming));
    alSourcePlay(player);
}

void OpenAlOutput::refill() {
    if (context == nullptr) return;
    for (auto& [player, streaming] : streams) {
        ALint processed = 0;
        alGetSourcei(player, AL_BUFFERS_PROCESSED, &processed);
        for (; processed > 0; --processed) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(player, 1, &buffer);
            if (buffer != 0 && fill(streaming, buffer)) alSourceQueueBuffers(player, 1, &buffer);
        }
        // A source that ran dry before this refill starts again.
        ALint state = AL_STOPPED;
        ALint queued = 0;
        alGetSourcei(player, AL_SOURCE_STATE, &state);
        alGetSourcei(player, AL_BUFFERS_QUEUED, &queued);
        if (state != AL_PLAYING && queued > 0) alSourcePlay(player);
    }
}

// Fills one buffer with what comes next in the stream; where the stream ends,
// its start follows in the same buffer. False when the stream gives nothing.
bool OpenAlOutput::fill(Streaming& streaming, ALuint buffer) {
    SoundStream& stream = *streaming.stream;
    const AudioFormat format = stream.format();
    const auto channels = static_cast<std::size_t>(format.channels);
    const auto frames = static_cast<std::size_t>(streamBufferSeconds * format.sampleRate);
    streamPiece.resize(frames * channels);
    std::size_t got = stream.read(streamPiece);
    while (got < frames) {
        if (!stream.rewind()) break;
        const std::size_t more = stream.read(std::span(streamPiece).subspan(got * channels));
        if (more == 0) break;
        got += more;
    }
    if (got == 0) return false;
    alGetError();
    alBufferData(buffer, alFormatFor(format), streamPiece.data(),
                 static_cast<ALsizei>(got * channels * sizeof(std::int16_t)), format.sampleRate);
    return alGetError() == AL_NO_ERROR;
}

void OpenAlOutput::endStream(PlayerId player) {
    const auto found = streams.find(player);
    if (found == streams.end()) return;
    alSourceStop(player);
    alSourcei(player, AL_BUFFER, 0);
    alDeleteBuffers(streamBuffers, found->second.buffers.data());
    streams.erase(found);
}

void OpenAlOutput::stop(PlayerId player) {
    if (!owns(player)) return;
    endStream(player);
    alSourceStop(player);
}

bool OpenAlOutput::isPlaying(PlayerId player) const {
    if (!owns(player)) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(player, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

std::optional<AudioOutput::BufferId> OpenAlOutput::bufferOf(PlayerId player) const {
    if (!owns(player)) return std::nullopt;
    ALint buffer = 0;
    alGetSourcei(player, AL_BUFFER, &buffer);
    if (buffer == 0) return std::nullopt;
    return static_cast<BufferId>(buffer);
}

std::size_t OpenAlOutput::framesPlayed(PlayerId player) const {
    if (!owns(player)) return 0;
    ALint offset = 0;
    alGetSourcei(player, AL_SAMPLE_OFFSET, &offset);
    return static_cast<std::size_t>(std::max(offset, 0));
}

float OpenAlOutput::gainOf(PlayerId player) const {
    ALfloat gain = 0;
    if (owns(player)) alGetSourcef(player, AL_GAIN, &gain);
    return gain;
}

std::vector<float> OpenAlOutput::render(std::size_t frames) {
    if (kind != Device::loopback) return std::vector<float>(frames * 2, 0.0f);
    return renderLoopback(device, frames);
}

}  // namespace vantora
