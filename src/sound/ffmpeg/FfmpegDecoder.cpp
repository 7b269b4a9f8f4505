#include "sound/ffmpeg/FfmpegDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <memory>

namespace vantora {
namespace {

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
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerFreer>;

// Only the local file system: a file that is really a playlist must not make
// the program reach out to the network.
FormatPtr openInput(const std::string& path) {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* raw = nullptr;
    const int result = avformat_open_input(&raw, ("file:" + path).c_str(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0) return nullptr;
    FormatPtr format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) return nullptr;
    return format;
}

// The duration the container states, when it is more than a guess from the
// bit rate.
std::optional<double> statedSeconds(const AVFormatContext& format, const AVStream& stream) {
    if (format.duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) return std::nullopt;
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) return stream.duration * av_q2d(stream.time_base);
    if (format.duration != AV_NOPTS_VALUE && format.duration > 0) {
        return static_cast<double>(format.duration) / AV_TIME_BASE;
    }
    return std::nullopt;
}

class Decoding {
public:
    Decoding(AudioFormat target, std::size_t maxFrames) : target(target), maxFrames(maxFrames) {
        buffer.format = target;
    }

    bool run(AVFormatContext& format, int streamIndex, AVCodecContext& codec) {
        PacketPtr packet(av_packet_alloc());
        frame.reset(av_frame_alloc());
        if (!packet || !frame) return false;
        while (av_read_frame(&format, packet.get()) >= 0) {
            const bool ours = packet->stream_index == streamIndex;
            const bool sent = !ours || send(codec, packet.get());
            av_packet_unref(packet.get());
            if (!sent) return false;
        }
        return send(codec, nullptr) && flushResampler();
    }

    PcmBuffer take(std::optional<double> statedDuration) {
        if (statedDuration) {
            const auto stated = static_cast<std::size_t>(std::llround(*statedDuration * target.sampleRate));
            if (stated > 0 && stated < buffer.frames()) buffer.samples.resize(stated * channels());
        }
        if (buffer.samples.capacity() > buffer.samples.size() + buffer.samples.size() / 8) {
            buffer.samples.shrink_to_fit();
        }
        return std::move(buffer);
    }

    void reserve(std::optional<double> seconds) {
        if (!seconds) return;
        const double frames = (*seconds + 1) * target.sampleRate;
        if (frames < static_cast<double>(maxFrames)) buffer.samples.reserve(static_cast<std::size_t>(frames) * channels());
    }

private:
    std::size_t channels() const { return static_cast<std::size_t>(target.channels); }

    // Sends one packet (or the end of the stream) and converts every frame
    // the decoder hands back. A damaged packet is skipped, as players do.
    bool send(AVCodecContext& codec, const AVPacket* packet) {
        const int sent = avcodec_send_packet(&codec, packet);
        if (sent == AVERROR_INVALIDDATA) return true;
        if (sent < 0 && sent != AVERROR_EOF) return false;
        for (;;) {
            const int received = avcodec_receive_frame(&codec, frame.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
            if (received == AVERROR_INVALIDDATA) continue;
            if (received < 0) return false;
            const bool converted = convert(*frame);
            av_frame_unref(frame.get());
            if (!converted) return false;
        }
    }

    bool convert(const AVFrame& input) {
        if (!resampler && !makeResampler(input)) return false;
        return append(input.extended_data, input.nb_samples);
    }

    bool flushResampler() {
        if (!resampler) return true;
        for (;;) {
            const std::size_t before = buffer.samples.size();
            if (!append(nullptr, 0)) return false;
            if (buffer.samples.size() == before) return true;
        }
    }

    bool append(const std::uint8_t* const* input, int inputFrames) {
        const int room = swr_get_out_samples(resampler.get(), inputFrames);
        if (room < 0) return false;
        if (room == 0) return true;
        const std::size_t used = buffer.samples.size();
        if (used / channels() + static_cast<std::size_t>(room) > maxFrames) return false;
        buffer.samples.resize(used + static_cast<std::size_t>(room) * channels());
        auto* out = reinterpret_cast<std::uint8_t*>(buffer.samples.data() + used);
        const int made = swr_convert(resampler.get(), &out, room, const_cast<const std::uint8_t**>(input), inputFrames);
        if (made < 0) return false;
        buffer.samples.resize(used + static_cast<std::size_t>(made) * channels());
        return true;
    }

    // The resampler is made for the first decoded frame, whose layout is the
    // one that counts. Mono goes to every output channel at full level
    // (swresample would lower it by 3 dB).
    bool makeResampler(const AVFrame& input) {
        AVChannelLayout inLayout{};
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
        resampler.reset(raw);
        const int inChannels = inLayout.nb_channels;
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_uninit(&outLayout);
        if (made < 0 || !resampler || inChannels < 1) return false;
        if (inChannels == 1) {
            const std::vector<double> everyChannel(static_cast<std::size_t>(target.channels), 1.0);
            if (swr_set_matrix(resampler.get(), everyChannel.data(), 1) < 0) return false;
        }
        return swr_init(resampler.get()) >= 0;
    }

    AudioFormat target;
    std::size_t maxFrames;
    PcmBuffer buffer;
    FramePtr frame;
    ResamplerPtr resampler;
};

}  // namespace

FfmpegDecoder::FfmpegDecoder() { av_log_set_level(AV_LOG_QUIET); }

std::optional<PcmBuffer> FfmpegDecoder::decode(const std::string& path, AudioFormat target) {
    if (target.sampleRate <= 0 || target.channels <= 0) return std::nullopt;
    const FormatPtr format = openInput(path);
    if (!format) return std::nullopt;
    const AVCodec* codec = nullptr;
    const int streamIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (streamIndex < 0 || codec == nullptr) return std::nullopt;
    const AVStream& stream = *format->streams[streamIndex];
    const CodecPtr context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream.codecpar) < 0 ||
        avcodec_open2(context.get(), codec, nullptr) < 0) {
        return std::nullopt;
    }
    const auto maxFrames = static_cast<std::size_t>(maxSeconds * target.sampleRate);
    Decoding decoding(target, maxFrames);
    const auto stated = statedSeconds(*format, stream);
    decoding.reserve(stated);
    if (!decoding.run(*format, streamIndex, *context)) return std::nullopt;
    PcmBuffer buffer = decoding.take(stated);
    if (buffer.frames() == 0) return std::nullopt;
    return buffer;
}

}  // namespace vantora
