/*
 * Decodes the best audio stream of a file with FFmpeg into interleaved 16-bit samples at the
 * target format. open() keeps one descriptor for the object's life, and startPass builds a fresh
 * Pass on it from the first byte, both at the start and on each rewind. decodeMore then moves
 * packets from the demuxer to the codec, and convert and append pass its frames through the
 * resampler into pending. At the end the codec is drained first, then the resampler. A fault in
 * these steps sets broken.
 */
#include "sound/ffmpeg/FfmpegStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantora {
namespace {

// FFmpeg's free functions take the address of a pointer and null it, so these deleters pass the
// address of their own parameter.
struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ResamplerFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct InputFreer {
    void operator()(AVIOContext* input) const {
        // The buffer is freed through the context, as libavformat may have replaced the one it was
        // given; freeing the context doesn't free it.
        av_freep(&input->buffer);
        avio_context_free(&input);
    }
};

constexpr int inputBufferSize = 32 * 1024;

int readFile(void* opaque, std::uint8_t* into, int size) {
    const int file = *static_cast<const int*>(opaque);
    ssize_t got = 0;
    // A read interrupted by a signal is tried again rather than reported as an error.
    do {
        got = ::read(file, into, static_cast<std::size_t>(size));
    } while (got < 0 && errno == EINTR);
    // FFmpeg wants the end of the file as its own error code, not as 0 bytes.
    if (got == 0) return AVERROR_EOF;
    if (got < 0) return AVERROR(errno);
    return static_cast<int>(got);
}

std::int64_t seekFile(void* opaque, std::int64_t offset, int whence) {
    const int file = *static_cast<const int*>(opaque);
    // With this flag FFmpeg asks for the file's size and no seek is made. Anything but a regular
    // file has no fixed size to give.
    if (whence & AVSEEK_SIZE) {
        struct stat info {};
        if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) return AVERROR(ENOSYS);
        return info.st_size;
    }
    // AVSEEK_FORCE is FFmpeg's own flag and means nothing to lseek, so it is masked out.
    const off_t at = ::lseek(file, offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : at;
}

// The duration the container states, when it is more than a guess from the
// bit rate.
std::optional<double> statedSeconds(const AVFormatContext& format, const AVStream& stream) {
    if (format.duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) return std::nullopt;
    // Counted in the stream's time base: 441000 at 1/44100 are 10 seconds. The container's
    // duration is the second choice, as it covers the other streams too.
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) return stream.duration * av_q2d(stream.time_base);
    if (format.duration != AV_NOPTS_VALUE && format.duration > 0) {
        return static_cast<double>(format.duration) / AV_TIME_BASE;
    }
    return std::nullopt;
}

}  // namespace

// One decoding of the file from its first byte.
struct FfmpegStream::Pass {
    std::unique_ptr<AVIOContext, InputFreer> input;
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecFreer> codec;
    std::unique_ptr<AVPacket, PacketFreer> packet{av_packet_alloc()};
    std::unique_ptr<AVFrame, FrameFreer> frame{av_frame_alloc()};
    std::unique_ptr<SwrContext, ResamplerFreer> resampler;
    int streamIndex = -1;
    // Set once the codec has been told that no more packets come; it may still hold frames.
    bool endSent = false;
    // Set once the codec has no more frames; the resampler may still hold a tail.
    bool drained = false;

    // The format reads through input, so it has to be closed while input is still there.
    ~Pass() { format.reset(); }
};

FfmpegStream::FfmpegStream(int file, std::string path, AudioFormat target)
    : PiecewiseStream(target), file(file), path(std::move(path)) {}

FfmpegStream::~FfmpegStream() {
    // The pass reads through the descriptor, so it goes before the descriptor is closed.
    pass.reset();
    ::close(file);
}

std::unique_ptr<FfmpegStream> FfmpegStream::open(const std::string& path, AudioFormat target) {
    if (target.sampleRate <= 0 || target.channels <= 0) return nullptr;
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return nullptr;
    // From here on the stream owns the descriptor, so each early return closes it.
    std::unique_ptr<FfmpegStream> stream(new FfmpegStream(file, path, target));
    if (!stream->startPass()) return nullptr;
    const AVStream& audio = *stream->pass->format->streams[stream->pass->streamIndex];
    if (const auto seconds = statedSeconds(*stream->pass->format, audio)) {
        // Counted at the target rate, not the file's: 2.5 seconds at 48000 Hz are 120000 frames.
        const auto frames = std::llround(*seconds * target.sampleRate);
        if (frames > 0) stream->stated = static_cast<std::size_t>(frames);
    }
    return stream;
}

// Only the local file system: a file that is really a playlist must not make
// the program reach out to the network.
bool FfmpegStream::startPass() {
    // The old pass goes first because both would share one descriptor and its position. If a later
    // step fails, pass stays empty and decodeMore gives nothing.
    pass.reset();
    restartQueue();
    // lseek returns the new position, so anything but 0 is a failure, as with a pipe, which can't
    // seek.
    if (::lseek(file, 0, SEEK_SET) != 0) return false;
    auto fresh = std::make_unique<Pass>();
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(inputBufferSize));
    if (buffer == nullptr) return false;
    // The callbacks get the address of the member, so this object must stay in place while a pass
    // exists. The context takes over the buffer only on success, hence the av_free below.
    fresh->input.reset(avio_alloc_context(buffer, inputBufferSize, 0, &file, readFile, nullptr, seekFile));
    if (!fresh->input) {
        av_free(buffer);
        return false;
    }
    AVFormatContext* raw = avformat_alloc_context();
    if (raw == nullptr) return false;
    // With pb set, FFmpeg reads through the callbacks and leaves closing that input to us.
    raw->pb = fresh->input.get();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&raw, ("file:" + path).c_str(), nullptr, &options);
    // Opening leaves the options it didn't use in the dictionary, so it is freed whether or not
    // the file opened.
    av_dict_free(&options);
    if (opened < 0) return false;
    // Taken over only now, because avformat_open_input frees the context itself when it fails.
    fresh->format.reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) return false;
    const AVCodec* decoder = nullptr;
    fresh->streamIndex = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (fresh->streamIndex < 0 || decoder == nullptr || !fresh->packet || !fresh->frame) return false;
    fresh->codec.reset(avcodec_alloc_context3(decoder));
    if (!fresh->codec ||
        avcodec_parameters_to_context(fresh->codec.get(), raw->streams[fresh->streamIndex]->codecpar) < 0 ||
        avcodec_open2(fresh->codec.get(), decoder, nullptr) < 0) {
        return false;
    }
    pass = std::move(fresh);
    return true;
}

bool FfmpegStream::rewind() { return startPass(); }

// Decodes until some frames are converted; false at the end or at a fault.
// A damaged packet or frame is skipped, as players do.
bool FfmpegStream::decodeMore() {
    if (!pass) return false;
    while (!pass->drained) {
        // Frames are taken out until the codec asks for input, so a packet is sent only when it
        // has room for one.
        const int received = avcodec_receive_frame(pass->codec.get(), pass->frame.get());
        if (received == 0) {
            const bool converted = convert();
            av_frame_unref(pass->frame.get());
            if (!converted) return broken = true, false;
            // The resampler may keep a short frame's samples back for later, in which case
            // decoding goes on.
            if (!pending.empty()) return true;
        } else if (received == AVERROR(EAGAIN)) {
            // Nothing more can be sent after the end, so asking again would loop forever.
            if (pass->endSent) {
                pass->drained = true;
                continue;
            }
            // A read error is treated like the end of the file: what was decoded so far is still
            // played out.
            const bool more = av_read_frame(pass->format.get(), pass->packet.get()) >= 0;
            AVPacket* packet = more ? pass->packet.get() : nullptr;
            if (packet != nullptr && packet->stream_index != pass->streamIndex) {
                av_packet_unref(packet);
                continue;
            }
            if (packet == nullptr) pass->endSent = true;
            // A null packet makes the codec give out the frames that it still holds.
            const int sent = avcodec_send_packet(pass->codec.get(), packet);
            if (packet != nullptr) av_packet_unref(packet);
            if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR_EOF) return broken = true, false;
        } else if (received == AVERROR_EOF) {
            pass->drained = true;
        } else if (received != AVERROR_INVALIDDATA) {
            return broken = true, false;
        }
    }
    // Without a resampler no frame was ever decoded, so there is no tail to fetch.
    if (!pass->resampler) return false;
    // Null input makes the resampler give out the samples it still holds.
    if (!append(nullptr, 0)) return broken = true, false;
    return !pending.empty();
}

bool FfmpegStream::convert() {
    if (!pass->resampler && !makeResampler()) return false;
    // extended_data reaches all planes, also when a planar frame has more channels than data has
    // room for.
    return append(pass->frame->extended_data, pass->frame->nb_samples);
}

bool FfmpegStream::append(const std::uint8_t* const* input, int inputFrames) {
    // An upper bound that includes what the resampler already holds, so the output can't overrun
    // the space made below.
    const int room = swr_get_out_samples(pass->resampler.get(), inputFrames);
    if (room < 0) return false;
    if (room == 0) return true;
    const std::size_t used = pending.size();
    pending.resize(used + static_cast<std::size_t>(room) * channels());
    // Taken after the resize, which may have moved the samples. The output is interleaved, so one
    // plane pointer is enough.
    auto* out = reinterpret_cast<std::uint8_t*>(pending.data() + used);
    const int made =
        swr_convert(pass->resampler.get(), &out, room, const_cast<const std::uint8_t**>(input), inputFrames);
    if (made < 0) return false;
    // Cuts the unused end off again: with 2 channels, room for 1040 frames adds 2080 samples, and
    // 1024 frames made leave 2048 of them.
    pending.resize(used + static_cast<std::size_t>(made) * channels());
    return true;
}

// The resampler is made for the first decoded frame, whose layout is the one
// that counts. Mono goes to every output channel at full level (swresample
// would lower it by 3 dB).
bool FfmpegStream::makeResampler() {
    const AVFrame& input = *pass->frame;
    AVChannelLayout inLayout{};
    // A layout that is unspecified or invalid gives only a usable channel count, so the default
    // layout for that count stands in.
    if (input.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&input.ch_layout) == 0) {
        av_channel_layout_default(&inLayout, input.ch_layout.nb_channels);
    } else if (av_channel_layout_copy(&inLayout, &input.ch_layout) < 0) {
        return false;
    }
    AVChannelLayout outLayout{};
    av_channel_layout_default(&outLayout, target.channels);
    SwrContext* raw = nullptr;
    const int made = swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, target.sampleRate, &inLayout,
                                         static_cast<AVSampleFormat>(input.format), input.sample_rate, 0, nullptr);
    pass->resampler.reset(raw);
    // Read before the uninit below, which clears the layout.
    const int inChannels = inLayout.nb_channels;
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (made < 0 || !pass->resampler || inChannels < 1) return false;
    if (inChannels == 1) {
        // One row for each output channel and one column for the single input, hence the stride of
        // 1. The matrix must be set before swr_init, which would otherwise build its own.
        const std::vector<double> everyChannel(static_cast<std::size_t>(target.channels), 1.0);
        if (swr_set_matrix(pass->resampler.get(), everyChannel.data(), 1) < 0) return false;
    }
    return swr_init(pass->resampler.get()) >= 0;
}

}  // namespace vantora
