/*
 * Runs FFmpeg-based decoding on short tones generated for each test and on files that hold no
 * usable sound. The fixture writes into a scratch folder, and the tests then decode by path to one
 * shared target, 44.1 kHz stereo, checking level, length and failure behaviour. Whole decodes also
 * serve as the yardstick for streams, which must give identical samples at different read sizes
 * and after each rewind. Expected lengths follow from the tone's duration times 44100, with a
 * frame or two of slack where rounding can enter.
 */
#include "sound/ffmpeg/FfmpegDecoder.h"

#include "SoundFolders.h"
#include "StreamFrames.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace vantora {
namespace {

using testing::SoundFolders;

constexpr AudioFormat common{44100, 2};

// Takes every second sample from the channel's offset, so it fits interleaved stereo only.
// Widening to int before abs lets -32768 count as 32768; an empty buffer gives 0.
int peak(const PcmBuffer& buffer, std::size_t channel) {
    int highest = 0;
    for (std::size_t i = channel; i < buffer.samples.size(); i += 2) highest = std::max(highest, std::abs(int(buffer.samples[i])));
    return highest;
}

class FfmpegDecoderTest : public ::testing::Test {
protected:
    // A failed generation is recorded but does not stop the test, and the path is returned either
    // way; callers assert on the decode that follows.
    std::string make(const std::string& name, const std::string& source, const std::string& options) {
        const std::string path = folders.scratch() + "/" + name;
        EXPECT_TRUE(SoundFolders::make(path, source, options)) << name;
        return path;
    }

    SoundFolders folders;
    FfmpegDecoder decoder;
};

TEST_F(FfmpegDecoderTest, MonoReachesBothChannelsAtItsRecordedLevel) {
    const auto mono = decoder.decode(make("mono.wav", "sine=frequency=440:duration=0.1", "-ac 1 -ar 44100"), common);
    const auto stereo = decoder.decode(
        make("stereo.wav", "sine=frequency=440:duration=0.1", "-af pan='stereo|c0=c0|c1=c0' -ar 44100"), common);
    ASSERT_TRUE(mono && stereo);
    EXPECT_EQ(mono->format, common);
    EXPECT_EQ(mono->frames(), 4410u);
    // The same tone copied to both channels of a stereo file is the
    // reference: no 3 dB loss.
    EXPECT_EQ(mono->samples, stereo->samples);
    // 4096 is an eighth of 32768, the level at which ffmpeg's sine source peaks.
    EXPECT_NEAR(peak(*mono, 0), 4096, 8);
}

TEST_F(FfmpegDecoderTest, ResamplesToTheCommonRateWithoutLosingTheEnd) {
    const struct {
        const char* name;
        const char* options;
        double seconds;
    } cases[] = {
        {"rate48k.wav", "-ac 2 -ar 48000", 0.5},
        {"rate22k.flac", "-ac 1 -ar 22050", 0.5},
        {"rate8k.wav", "-ac 1 -ar 8000", 0.25},
    };
    for (const auto& c : cases) {
        const std::string source = "sine=frequency=300:duration=" + std::to_string(c.seconds);
        const auto buffer = decoder.decode(make(c.name, source, c.options), common);
        ASSERT_TRUE(buffer) << c.name;
        EXPECT_EQ(buffer->format, common) << c.name;
        // Half a second must give about 22050 frames and a quarter about 11025, whatever the
        // source rate; two frames allow for the resampler's rounding.
        EXPECT_NEAR(double(buffer->frames()), c.seconds * 44100, 2) << c.name;
        // The last ten milliseconds still carry the tone: the resampler was flushed.
        const PcmBuffer tail{common, {buffer->samples.end() - 2 * 441, buffer->samples.end()}};
        // Ten milliseconds hold three periods of the 300 Hz tone, so the tail must reach nearly
        // the full peak unless its end is missing or silent.
        EXPECT_GT(peak(tail, 0), 0.9 * peak(*buffer, 0)) << c.name;
    }
}

TEST_F(FfmpegDecoderTest, AacEndsAtItsStatedDurationNotAtAWholeFrame) {
    // AAC-LC codes 1024 samples at a time. For 0.045 s the stated length is 1984.5 frames, while
    // two whole AAC frames give 2048, far outside the tolerance of one.
    for (const double seconds : {1.0, 0.3, 0.045}) {
        const std::string source = "sine=frequency=500:duration=" + std::to_string(seconds);
        const auto buffer = decoder.decode(make("aac.m4a", source, "-ac 2 -ar 44100 -c:a aac"), common);
        ASSERT_TRUE(buffer) << seconds;
        EXPECT_NEAR(double(buffer->frames()), seconds * 44100, 1) << seconds;
    }
}

TEST_F(FfmpegDecoderTest, AnythingButReadableAudioGivesNothing) {
    const std::string text = SoundFolders::write(folders.scratch(), "wrong.ogg", "not audio");
    const std::string empty = SoundFolders::write(folders.scratch(), "empty.wav", "");
    // A playlist under a sound's name: it must yield nothing rather than lead the decoder on to
    // the entry it lists.
    const std::string playlist = SoundFolders::write(
        folders.scratch(), "list.mp3", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nhttp://127.0.0.1:9/a.ts\n#EXT-X-ENDLIST\n");
    const std::string silent = make("none.wav", "anullsrc=duration=0", "-ac 1 -frames:a 0");
    std::filesystem::create_directory(folders.scratch() + "/folder.wav");
    const std::string cases[] = {text, empty, playlist, silent, folders.scratch() + "/folder.wav",
                                 folders.scratch() + "/missing.wav"};
    std::vector<std::int16_t> piece(1024);
    for (const auto& path : cases) {
        EXPECT_FALSE(decoder.decode(path, common)) << path;
        const auto stream = decoder.openStream(path, common);
        // Either outcome is accepted, no stream or one that ends at once. The null test comes
        // first so that read is not called on a missing stream.
        EXPECT_TRUE(!stream || stream->read(piece) == 0) << path;
    }
}

// Music is read piecewise and from the start again at every loop: each pass
// must give exactly the frames of a whole decode, from the same file even
// after it was removed.
TEST_F(FfmpegDecoderTest, AStreamGivesTheWholeDecodeAgainAfterEveryRewind) {
    const struct {
        const char* name;
        const char* options;
    } cases[] = {
        {"loop.m4a", "-ac 2 -ar 44100 -c:a aac"},
        {"loop.mp3", "-ac 2 -ar 44100 -c:a libmp3lame -b:a 128k"},
        {"loop.ogg", "-ac 1 -ar 44100 -c:a libvorbis"},
        {"loop.flac", "-ac 2 -ar 48000 -c:a flac"},
        {"loop.wav", "-ac 1 -ar 22050 -c:a pcm_s16le"},
    };
    for (const auto& c : cases) {
        const std::string path = make(c.name, "sine=frequency=330:duration=1.3", c.options);
        const auto whole = decoder.decode(path, common);
        auto stream = decoder.openStream(path, common);
        ASSERT_TRUE(whole && stream) << c.name;
        EXPECT_EQ(stream->format(), common) << c.name;
        std::filesystem::remove(path);
        std::vector<std::int16_t> beyond(20);
        // The tone has about 57330 frames: the sizes give many small reads, a few large ones, and
        // one read that asks for more than there is.
        for (const std::size_t pieceFrames : {std::size_t(1000), std::size_t(22050), std::size_t(70000)}) {
            EXPECT_EQ(testing::readAll(*stream, pieceFrames), whole->samples) << c.name << " " << pieceFrames;
            EXPECT_EQ(stream->read(beyond), 0u) << c.name << " stays at its end";
            ASSERT_TRUE(stream->rewind()) << c.name;
        }
    }
}

TEST_F(FfmpegDecoderTest, PathsAreFilesNeverAddresses) {
    // FFmpeg takes text before a colon as a protocol name, so a plain file called this way opens
    // only if its path is marked as a file.
    const std::string path = make("a:b.wav", "sine=frequency=440:duration=0.1", "-ac 1");
    EXPECT_TRUE(decoder.decode(path, common));
}

}  // namespace
}  // namespace vantora
