#include "sound/openal/OpenAlOutput.h"

#include "sound/openal/LoopbackRender.h"
#include "sound/openal/OpenAlLibrary.h"

#include <algorithm>

namespace vantora {
namespace {

ALenum alFormatFor(const AudioFormat& format) {
    if (format.channels == 1) return AL_FORMAT_MONO16;
    if (format.channels == 2) return AL_FORMAT_STEREO16;
    return AL_NONE;
}

}  // namespace

OpenAlOutput::OpenAlOutput(Device kind) : kind(kind) {}

OpenAlOutput::~OpenAlOutput() { close(); }

ALCdevice* OpenAlOutput::openDevice() const {
    if (kind == Device::system) return al->openDevice(nullptr);
    return al->loopbackOpenDevice != nullptr ? al->loopbackOpenDevice(nullptr) : nullptr;
}

// The library, and the audio libraries it brings, load here once instead of
// within the first open().
void OpenAlOutput::prepare() { OpenAlLibrary::get(); }

bool OpenAlOutput::open() {
    close();
    // Without the library there is no device to open.
    al = OpenAlLibrary::get();
    if (al == nullptr) return false;
    device = openDevice();
    if (device == nullptr) return false;
    context = al->createContext(device, kind == Device::loopback ? ContextAttributes::loopbackDevice
                                                                  : ContextAttributes::systemDevice);
    if (context == nullptr || al->makeContextCurrent(context) == ALC_FALSE) {
        close();
        return false;
    }
    // Sounds play as recorded, whatever the listener's position.
    al->distanceModel(AL_NONE);
    return al->getError() == AL_NO_ERROR;
}

void OpenAlOutput::close() {
    if (context != nullptr) {
        al->makeContextCurrent(context);
        if (!sources.empty()) {
            for (const ALuint source : sources) al->sourceStop(source);
            al->deleteSources(static_cast<ALsizei>(sources.size()), sources.data());
        }
        for (const auto& [player, streaming] : streams) al->deleteBuffers(streamBuffers, streaming.buffers.data());
        if (!buffers.empty()) al->deleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
        al->makeContextCurrent(nullptr);
        al->destroyContext(context);
    }
    sources.clear();
    buffers.clear();
    streams.clear();
    context = nullptr;
    if (device != nullptr) al->closeDevice(device);
    device = nullptr;
}

bool OpenAlOutput::connected() const {
    if (device == nullptr || context == nullptr) return false;
    ALCint value = ALC_TRUE;
    al->getDeviceIntegerv(device, ALC_CONNECTED, 1, &value);
    return value != ALC_FALSE;
}

std::optional<AudioOutput::BufferId> OpenAlOutput::upload(const PcmBuffer& buffer) {
    const ALenum format = alFormatFor(buffer.format);
    const auto bytes = buffer.samples.size() * sizeof(std::int16_t);
    if (context == nullptr || format == AL_NONE || bytes == 0 || bytes > 0x7fffffff) return std::nullopt;
    al->getError();
    ALuint id = 0;
    al->genBuffers(1, &id);
    if (al->getError() != AL_NO_ERROR) return std::nullopt;
    al->bufferData(id, format, buffer.samples.data(), static_cast<ALsizei>(bytes), buffer.format.sampleRate);
    if (al->getError() != AL_NO_ERROR) {
        al->deleteBuffers(1, &id);
        return std::nullopt;
    }
    buffers.push_back(id);
    return id;
}

std::optional<AudioOutput::PlayerId> OpenAlOutput::addPlayer() {
    if (context == nullptr) return std::nullopt;
    al->getError();
    ALuint id = 0;
    al->genSources(1, &id);
    if (al->getError() != AL_NO_ERROR) return std::nullopt;
    // Stereo sounds go to the left and right speakers as they are instead of
    // being placed in a virtual room.
    al->sourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
    if (al->isExtensionPresent("AL_SOFT_direct_channels")) al->sourcei(id, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    al->getError();
    sources.push_back(id);
    return id;
}

bool OpenAlOutput::owns(PlayerId player) const {
    return context != nullptr && std::ranges::find(sources, player) != sources.end();
}

void OpenAlOutput::setGain(PlayerId player, float gain) {
    if (owns(player)) al->sourcef(player, AL_GAIN, std::max(gain, 0.0f));
}

void OpenAlOutput::play(PlayerId player, BufferId buffer, bool loop) {
    if (!owns(player) || std::ranges::find(buffers, buffer) == buffers.end()) return;
    endStream(player);
    al->sourceStop(player);
    al->sourcei(player, AL_BUFFER, static_cast<ALint>(buffer));
    al->sourcei(player, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    al->sourcePlay(player);
}

void OpenAlOutput::loop(PlayerId player, std::shared_ptr<SoundStream> stream) {
    if (!owns(player) || !stream || alFormatFor(stream->format()) == AL_NONE) return;
    endStream(player);
    al->sourceStop(player);
    al->sourcei(player, AL_BUFFER, 0);
    al->sourcei(player, AL_LOOPING, AL_FALSE);
    if (!stream->rewind()) return;
    Streaming streaming{std::move(stream), {}};
    al->getError();
    al->genBuffers(streamBuffers, streaming.buffers.data());
    if (al->getError() != AL_NO_ERROR) return;
    for (const ALuint buffer : streaming.buffers) {
        if (!fill(streaming, buffer)) break;
        al->sourceQueueBuffers(player, 1, &buffer);
    }
    streams.insert_or_assign(player, std::move(streaming));
    al->sourcePlay(player);
}

void OpenAlOutput::refill() {
    if (context == nullptr) return;
    for (auto& [player, streaming] : streams) {
        ALint processed = 0;
        al->getSourcei(player, AL_BUFFERS_PROCESSED, &processed);
        for (; processed > 0; --processed) {
            ALuint buffer = 0;
            al->sourceUnqueueBuffers(player, 1, &buffer);
            if (buffer != 0 && fill(streaming, buffer)) al->sourceQueueBuffers(player, 1, &buffer);
        }
        // A source that ran dry before this refill starts again.
        ALint state = AL_STOPPED;
        ALint queued = 0;
        al->getSourcei(player, AL_SOURCE_STATE, &state);
        al->getSourcei(player, AL_BUFFERS_QUEUED, &queued);
        if (state != AL_PLAYING && queued > 0) al->sourcePlay(player);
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
    al->getError();
    al->bufferData(buffer, alFormatFor(format), streamPiece.data(),
                 static_cast<ALsizei>(got * channels * sizeof(std::int16_t)), format.sampleRate);
    return al->getError() == AL_NO_ERROR;
}

void OpenAlOutput::endStream(PlayerId player) {
    const auto found = streams.find(player);
    if (found == streams.end()) return;
    al->sourceStop(player);
    al->sourcei(player, AL_BUFFER, 0);
    al->deleteBuffers(streamBuffers, found->second.buffers.data());
    streams.erase(found);
}

void OpenAlOutput::stop(PlayerId player) {
    if (!owns(player)) return;
    endStream(player);
    al->sourceStop(player);
}

bool OpenAlOutput::isPlaying(PlayerId player) const {
    if (!owns(player)) return false;
    ALint state = AL_STOPPED;
    al->getSourcei(player, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

std::optional<AudioOutput::BufferId> OpenAlOutput::bufferOf(PlayerId player) const {
    if (!owns(player)) return std::nullopt;
    ALint buffer = 0;
    al->getSourcei(player, AL_BUFFER, &buffer);
    if (buffer == 0) return std::nullopt;
    return static_cast<BufferId>(buffer);
}

std::size_t OpenAlOutput::framesPlayed(PlayerId player) const {
    if (!owns(player)) return 0;
    ALint offset = 0;
    al->getSourcei(player, AL_SAMPLE_OFFSET, &offset);
    return static_cast<std::size_t>(std::max(offset, 0));
}

float OpenAlOutput::gainOf(PlayerId player) const {
    ALfloat gain = 0;
    if (owns(player)) al->getSourcef(player, AL_GAIN, &gain);
    return gain;
}

std::vector<float> OpenAlOutput::render(std::size_t frames) {
    if (kind != Device::loopback) return std::vector<float>(frames * 2, 0.0f);
    return renderLoopback(device, frames);
}

}  // namespace vantora
