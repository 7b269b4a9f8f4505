#include "sound/aac/AacStream.h"

#include <neaacdec.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantora {
namespace {

constexpr std::uint64_t frameLength = 1024;

class FileSource final : public ByteSource {
public:
    explicit FileSource(int file, std::uint64_t bytes) : file(file), bytes(bytes) {}
    ~FileSource() override { ::close(file); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::uint64_t size() const override { return bytes; }
    bool read(std::uint64_t offset, std::span<std::uint8_t> into) const override {
        std::size_t done = 0;
        while (done < into.size()) {
            const auto at = static_cast<off_t>(offset + done);
            const ssize_t got = ::pread(file, into.data() + done, into.size() - done, at);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    int file;
    std::uint64_t bytes;
};

// As swresample turns a float sample into 16 bits.
std::int16_t toSixteenBits(float sample) {
    const long rounded = std::lrintf(sample * 32768.0f);
    return static_cast<std::int16_t>(std::clamp<long>(rounded, -32768, 32767));
}

}  // namespace

AacStream::AacStream(std::shared_ptr<const ByteSource> source, Mp4AudioTrack track, AudioFormat target)
    : PiecewiseStream(target), source(std::move(source)), track(std::move(track)) {
    stated = static_cast<std::size_t>(this->track.heardFrames);
}

AacStream::~AacStream() { closeDecoder(); }

std::unique_ptr<AacStream> AacStream::open(const std::string& path, AudioFormat target) {
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return nullptr;
    struct stat info {};
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(file);
        return nullptr;
    }
    return open(std::make_shared<FileSource>(file, static_cast<std::uint64_t>(info.st_size)), target);
}

// The decoder gives nothing for the first coded frame, which holds only the
// start of the priming, so the priming it leaves out must cover that frame;
// players decode at most a second ahead of an edit, so a longer priming would
// not be decoded as they decode it.
std::unique_ptr<AacStream> AacStream::open(std::shared_ptr<const ByteSource> source, AudioFormat target) {
    auto track = Mp4Reader::readAudioTrack(*source);
    if (!track || target.sampleRate != track->sampleRate) return nullptr;
    if (target.channels != track->channels && track->channels != 1) return nullptr;
    if (track->skipFrames < frameLength || track->skipFrames >= std::uint64_t(track->sampleRate)) return nullptr;
    std::unique_ptr<AacStream> stream(new AacStream(std::move(source), std::move(*track), target));
    if (!stream->startPass()) return nullptr;
    return stream;
}

void AacStream::closeDecoder() {
    if (decoder != nullptr) NeAACDecClose(decoder);
    decoder = nullptr;
}

bool AacStream::startPass() {
    closeDecoder();
    restartQueue();
    nextSample = 0;
    toSkip = track.skipFrames - frameLength;
    decoder = NeAACDecOpen();
    if (decoder == nullptr) return false;
    NeAACDecConfigurationPtr config = NeAACDecGetCurrentConfiguration(decoder);
    config->outputFormat = FAAD_FMT_FLOAT;
    config->downMatrix = 0;
    config->dontUpSampleImplicitSBR = 1;
    if (NeAACDecSetConfiguration(decoder, config) == 0) return false;
    unsigned long rate = 0;
    unsigned char channelCount = 0;
    if (NeAACDecInit2(decoder, track.decoderConfig.data(), static_cast<unsigned long>(track.decoderConfig.size()),
                      &rate, &channelCount) < 0) {
        return false;
    }
    return rate == static_cast<unsigned long>(track.sampleRate);
}

bool AacStream::rewind() { return startPass(); }

// Decodes coded frames until some samples are left after the priming; false
// at the end or at a fault.
bool AacStream::decodeMore() {
    if (decoder == nullptr) return broken = true, false;
    while (nextSample < track.samples.size()) {
        const Mp4AudioTrack::Sample sample = track.samples[nextSample++];
        coded.resize(sample.size);
        if (!source->read(sample.offset, coded)) return broken = true, false;
        NeAACDecFrameInfo info{};
        const auto* decoded = static_cast<const float*>(NeAACDecDecode(decoder, &info, coded.data(), sample.size));
        if (info.error != 0 || info.bytesconsumed > sample.size) return broken = true, false;
        if (info.samples == 0) continue;
        const std::size_t given = info.channels;
        if (decoded == nullptr || info.samplerate != static_cast<unsigned long>(track.sampleRate) ||
            given < static_cast<std::size_t>(track.channels) || info.samples != frameLength * given) {
            return broken = true, false;
        }
        const std::size_t skipped = static_cast<std::size_t>(std::min<std::uint64_t>(toSkip, frameLength));
        toSkip -= skipped;
        for (std::size_t frame = skipped; frame < frameLength; ++frame) {
            for (std::size_t channel = 0; channel < channels(); ++channel) {
                const std::size_t from = track.channels == 1 ? 0 : channel;
                pending.push_back(toSixteenBits(decoded[frame * given + from]));
            }
        }
        if (!pending.empty()) return true;
    }
    return false;
}

}  // namespace vantora
