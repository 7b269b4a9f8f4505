// Sounds with the real decoder and the real mixer: the program's own files,
// custom files made here with ffmpeg, and OpenAL Soft's loopback device,
// which mixes exactly what would reach the speakers, on request.
#include "sound/aac/AacDecoder.h"
#include "sound/ffmpeg/FfmpegDecoder.h"
#include "sound/openal/OpenAlOutput.h"
#include "sound/Sounds.h"

#include "SoundFolders.h"
#include "support/ManualScheduler.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

namespace vantora {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::ManualScheduler;
using testing::SoundFolders;

// The system device, where a test asks for it, is OpenAL Soft's null backend:
// a real device that needs no sound card. Set before the library first runs.
const bool nullBackend = setenv("ALSOFT_DRIVERS", "null", 1) == 0;

const std::string shippedSounds = std::string(VANTORA_RESOURCE_SOURCE_DIR) + "/sounds";

// Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1. The comparisons with
// rendered output depend on the mixer using this same scale.
float toFloat(std::int16_t sample) { return static_cast<float>(sample) / 32768.0f; }

float peakOf(const std::vector<float>& samples) {
    float highest = 0;
    for (const float s : samples) highest = std::max(highest, std::abs(s));
    return highest;
}

// The gain that best maps the source onto the rendered output.
double gainBetween(const std::vector<float>& rendered, const PcmBuffer& source, std::size_t firstFrame) {
    // This is the least-squares fit, the sum of output times source over the sum of source
    // squared. Output {0.4, -0.2} against source {0.5, -0.25} gives 0.25 / 0.3125 = 0.8.
    double cross = 0;
    double power = 0;
    for (std::size_t i = 0; i < rendered.size(); ++i) {
        // Both sides are interleaved stereo, so a frame offset counts twice. The source must hold
        // at least as many samples after firstFrame as were rendered.
        const double s = toFloat(source.samples[firstFrame * 2 + i]);
        cross += rendered[i] * s;
        power += s * s;
    }
    // A silent source has no power and gives 0 instead of a division by zero.
    return power > 0 ? cross / power : 0;
}

// Joins Sounds to real decoders and a loopback output. Two clocks are driven by hand: render moves
// the audio on, and scheduler.advance runs the timed work such as fades and music top-ups. A test
// that needs both in step must move both by the same time.
class SoundsPlaybackTest : public ::testing::Test {
protected:
    // Only sets the folders; loading is left to each test, so a test can still add custom files or
    // swap bundleDir first.
    SoundsPlaybackTest() {
        sounds.userDir = folders.user();
        sounds.bundleDir = shippedSounds;
    }

    // Starts with the music silent and every fade done, so that what comes
    // out is the effects alone.
    void startEffectsOnly() {
        // Volume zero is set before start so that no music is heard at all, and the zero-length
        // fade is then settled by advancing the scheduler without moving its time.
        sounds.use(sounds.load());
        sounds.setMusicVolume(0);
        sounds.start(0);
        scheduler.advance(0);
    }
    std::vector<float> render(double seconds) {
        // Rounding keeps a length such as source.seconds() from losing a frame when the product
        // falls just below a whole number.
        return output.render(static_cast<std::size_t>(std::lround(seconds * OpenAlOutput::loopbackRate)));
    }
    // Works only after use() and for a name that was loaded: at() throws for an unknown name, and
    // the result is dereferenced unchecked.
    PcmBuffer decoded(const std::string& name) { return *sounds.decode(sounds.sources().at(name)); }
    // The music has the first player and the effect pool follows it, so effect 3 is
    // players().at(4).
    AudioOutput::PlayerId musicPlayer() const { return output.players().at(0); }
    AudioOutput::PlayerId effectPlayer(std::size_t index) const { return output.players().at(1 + index); }

    SoundFolders folders;
    // Decoded as the program decodes them: its own sounds by the light
    // decoder, custom ones by FFmpeg.
    AacDecoder ownSounds;
    FfmpegDecoder decoder;
    OpenAlOutput output{OpenAlOutput::Device::loopback};
    ManualScheduler scheduler;
    // Built from the members above, so it must stay declared after them: members are constructed
    // in declaration order and destroyed in reverse.
    Sounds sounds{ownSounds, decoder, output, scheduler};
};

TEST_F(SoundsPlaybackTest, TheProgramsOwnSoundsAllLoad) {
    sounds.use(sounds.load());
    EXPECT_THAT(sounds.effectNames(), ElementsAre("back", "correct", "edge", "move", "open", "select", "wrong"));
    ASSERT_TRUE(sounds.hasMusic());
    EXPECT_NEAR(sounds.musicSeconds(), 91, 1.5);
    EXPECT_THAT(sounds.failedUser(), IsEmpty());
    EXPECT_THAT(sounds.failedBundled(), IsEmpty());
    // The seven effects and the music.
    EXPECT_EQ(sounds.sources().size(), 8u);
    for (const auto& [name, path] : sounds.sources()) {
        EXPECT_TRUE(path.ends_with(".m4a")) << name << " " << path;
        EXPECT_TRUE(path.starts_with(shippedSounds)) << name << " " << path;
    }
}

TEST_F(SoundsPlaybackTest, EffectsAreShortAndLeaveHeadroom) {
    sounds.use(sounds.load());
    for (const auto& name : sounds.effectNames()) {
        const PcmBuffer effect = decoded(name);
        EXPECT_GE(effect.seconds(), 0.03) << name;
        EXPECT_LE(effect.seconds(), 0.4) << name;
        // The projection only steers the comparison; max returns the sample itself, which may be
        // negative, hence the second abs below.
        const auto highest = std::ranges::max(effect.samples, {}, [](std::int16_t s) { return std::abs(int(s)); });
        // -3 dB is about 0.708 of full scale, or a sample value near 23198.
        EXPECT_LE(20 * std::log10(std::abs(toFloat(highest))), -3) << name;
        // It starts and ends quietly: no click.
        EXPECT_LT(std::abs(toFloat(effect.samples.front())), 0.02) << name;
        EXPECT_LT(std::abs(toFloat(effect.samples.back())), 0.02) << name;
    }
}

TEST_F(SoundsPlaybackTest, AnEffectComesOutAtItsGainAndHalvingTheGainHalvesIt) {
    startEffectsOnly();
    const PcmBuffer source = decoded("select");
    const double seconds = source.seconds();
    double previous = 0;
    // The first pass has no previous peak and checks only its own gain; the second also compares
    // peaks, 0.4 against 0.8.
    for (const double gain : {0.8, 0.4}) {
        sounds.setSoundVolume(gain);
        sounds.play("select");
        const auto rendered = render(seconds);
        EXPECT_NEAR(gainBetween(rendered, source, 0), gain, 0.005) << gain;
        const float peak = peakOf(rendered);
        if (previous > 0) {
            EXPECT_NEAR(peak / previous, 0.5, 0.01);
        }
        previous = peak;
        // Plays on past the effect's end and discards the result, so that the next pass measures
        // its own sound alone.
        render(0.1);
    }
}

TEST_F(SoundsPlaybackTest, ACustomMonoEdgeIsUsedOnBothChannels) {
    const std::string edge = folders.user() + "/edge.wav";
    // The file must exist before startEffectsOnly, which does the loading.
    ASSERT_TRUE(SoundFolders::make(edge, "sine=frequency=440:duration=0.1", "-ac 1 -ar 44100 -c:a pcm_s16le"));
    startEffectsOnly();
    EXPECT_EQ(sounds.sources().at("edge"), edge);
    EXPECT_THAT(sounds.failedUser(), IsEmpty());
    sounds.setSoundVolume(1);
    sounds.play("edge");
    const auto rendered = render(0.1);
    float leftPeak = 0;
    for (std::size_t i = 0; i < rendered.size(); i += 2) {
        // Left and right alternate in the output. An assertion here stops at the first unequal
        // pair instead of reporting thousands.
        ASSERT_NEAR(rendered[i], rendered[i + 1], 1e-6) << i;
        leftPeak = std::max(leftPeak, std::abs(rendered[i]));
    }
    // ffmpeg's sine source peaks at an eighth of full scale.
    EXPECT_NEAR(leftPeak, 0.125, 0.002);
}

TEST_F(SoundsPlaybackTest, ABrokenCustomWrongIsReportedAndTheProgramsOwnPlays) {
    SoundFolders::write(folders.user(), "wrong.ogg", "not audio");
    startEffectsOnly();
    EXPECT_THAT(sounds.failedUser(), ElementsAre("wrong.ogg"));
    EXPECT_THAT(sounds.failedBundled(), IsEmpty());
    EXPECT_EQ(sounds.sources().at("wrong"), shippedSounds + "/wrong.m4a");
    sounds.play("wrong");
    const PcmBuffer own = decoded("wrong");
    // No sound volume is set in this test, so 0.7 is the gain Sounds starts with.
    EXPECT_NEAR(gainBetween(render(own.seconds()), own, 0), 0.7, 0.005);
}

TEST_F(SoundsPlaybackTest, AMissingOwnSoundIsReportedAndStaysSilent) {
    std::filesystem::copy(shippedSounds, folders.bundle());
    std::filesystem::remove(folders.bundle() + "/menu_back.m4a");
    // Points at the reduced copy before anything is loaded; the shipped folder itself stays
    // untouched.
    sounds.bundleDir = folders.bundle();
    startEffectsOnly();
    // A bundled sound is reported by its file name without extension, whereas a custom one, as in
    // the test above, keeps it.
    EXPECT_THAT(sounds.failedBundled(), ElementsAre("menu_back"));
    EXPECT_THAT(sounds.failedUser(), IsEmpty());
    EXPECT_THAT(sounds.effectNames(), ElementsAre("correct", "edge", "move", "open", "select", "wrong"));
    sounds.play("back");
    EXPECT_EQ(peakOf(render(0.2)), 0);
}

TEST_F(SoundsPlaybackTest, PlayBeforeStartOrWithAnUnknownNameDoesNothing) {
    sounds.use(sounds.load());
    sounds.play("move");
    // Asking for an effect early must not open the device as a side effect.
    EXPECT_FALSE(output.connected());
    sounds.setMusicVolume(0);
    sounds.start(0);
    scheduler.advance(0);
    // Names must match an effect exactly: a file's name, the music and a different letter case are
    // all refused.
    for (const char* name : {"", "tick", "menu_move", "music", "Move"}) sounds.play(name);
    for (std::size_t i = 0; i < Sounds::poolSize; ++i) EXPECT_FALSE(output.isPlaying(effectPlayer(i))) << i;
    EXPECT_EQ(peakOf(render(0.2)), 0);
}

TEST_F(SoundsPlaybackTest, TheSeventhEffectTakesOverTheFirstPlayer) {
    startEffectsOnly();
    // The list suits a pool of six: the loop starts the first six and names[6] is the one too
    // many. Changing Sounds::poolSize means changing this test.
    const char* names[] = {"move", "select", "back", "edge", "correct", "wrong", "open"};
    std::vector<AudioOutput::BufferId> held;
    for (std::size_t i = 0; i < Sounds::poolSize; ++i) {
        sounds.play(names[i]);
        // Steps of 5 ms are short enough that the first effect, 30 ms in when the loop ends, is
        // still sounding and has to be displaced.
        render(0.005);
        held.push_back(*output.bufferOf(effectPlayer(i)));
    }
    const std::size_t firstHeard = output.framesPlayed(effectPlayer(0));
    ASSERT_TRUE(output.isPlaying(effectPlayer(0)));
    ASSERT_GT(firstHeard, 0u);
    sounds.play(names[6]);
    EXPECT_TRUE(output.isPlaying(effectPlayer(0)));
    EXPECT_NE(output.bufferOf(effectPlayer(0)), held[0]);
    // The count starts anew with the new sound, so a value below the earlier one shows a restart
    // rather than a continuation.
    EXPECT_LT(output.framesPlayed(effectPlayer(0)), firstHeard) << "started again from the beginning";
    for (std::size_t i = 1; i < Sounds::poolSize; ++i) EXPECT_EQ(output.bufferOf(effectPlayer(i)), held[i]) << i;
    for (const auto player : output.players()) EXPECT_NE(output.bufferOf(player), held[0]) << "move is cut off";
}

TEST_F(SoundsPlaybackTest, TheMusicFadesInOverOnePointTwoSeconds) {
    sounds.use(sounds.load());
    sounds.setMusicVolume(1);
    sounds.start();
    const PcmBuffer music = decoded("music");
    // 2205 frames are 0.05 s at 44.1 kHz, the same as the scheduler's advance below, so 24 ticks
    // span the 1.2 s fade. At step 12 the expected gain is 12 / 24 = 0.5.
    const std::size_t tick = 2205;
    for (int step = 0; step <= 24; ++step) {
        const auto rendered = output.render(tick);
        // OpenAL Soft glides to a new gain over one mixing block (2048
        // frames), so the gain is measured at the end of each tick.
        const std::size_t glide = 2048;
        // Leaves the last 157 frames of the tick. The source offset below skips the same 2048
        // frames, so step 1 is compared from music frame 2205 + 2048 = 4253.
        const std::vector<float> settled(rendered.begin() + 2 * glide, rendered.end());
        const double gain = gainBetween(settled, music, std::size_t(step) * tick + glide);
        EXPECT_NEAR(gain, step / 24.0, 0.004) << step;
        // Advancing after the render lets step 0 be measured at gain 0, before the fade has moved.
        scheduler.advance(0.05);
    }
    EXPECT_EQ(sounds.musicFade(), 1.0);
}

// The music reaches the output piecewise, topped up by the program's own
// timer. Across several loops every frame heard is the music's frame at that
// point, its first following its last: no gap, no click, the same loop point.
TEST_F(SoundsPlaybackTest, TheMusicLoopsAgainAndAgainWithoutASeam) {
    sounds.use(sounds.load());
    sounds.setMusicVolume(1);
    sounds.start(0);
    scheduler.advance(0);
    const PcmBuffer music = decoded("music");
    const std::size_t frames = music.frames();
    // The loop point is the theme's stated length, 91 s, not the end of its
    // last AAC frame.
    EXPECT_EQ(frames, 91u * 44100);
    EXPECT_DOUBLE_EQ(sounds.musicSeconds(), music.seconds());
    // A quarter of a second, matched by the advance at the end of each pass; if the scheduler
    // lagged behind, the queued music would run out.
    const std::size_t tick = 11025;
    float worst = 0;
    std::size_t worstAt = 0;
    // Crosses the loop point three times and goes half a second into the fourth round.
    for (std::size_t heard = 0; heard < 3 * frames + 2 * tick; heard += tick) {
        const auto rendered = output.render(tick);
        for (std::size_t i = 0; i < rendered.size(); ++i) {
            // Two samples make a frame, and the remainder wraps at the loop: output frame 4013100
            // must be music frame 0 again.
            const std::size_t frame = (heard + i / 2) % frames;
            const float off = std::abs(rendered[i] - toFloat(music.samples[frame * 2 + i % 2]));
            // Only the largest error and its place are kept, so millions of samples need a single
            // check at the end.
            if (off > worst) worst = off, worstAt = heard + i / 2;
        }
        scheduler.advance(0.25);
    }
    // One 16-bit step is about 0.00003, so a deviation of even a single step fails.
    EXPECT_LT(worst, 1e-6) << "at frame " << worstAt << " of loop " << worstAt / frames;
}

// A main thread too busy to top the music up lets it run dry; the next top-up
// plays it on from where it stopped.
TEST_F(SoundsPlaybackTest, MusicThatRanDryGoesOnAtTheNextTopUp) {
    sounds.use(sounds.load());
    sounds.setMusicVolume(1);
    sounds.start(0);
    scheduler.advance(0);
    const PcmBuffer music = decoded("music");
    const double ahead = OpenAlOutput::streamBuffers * OpenAlOutput::streamBufferSeconds;
    // The music frame at which the queue runs out, and therefore the one where playing must
    // resume.
    const std::size_t queued = static_cast<std::size_t>(ahead * OpenAlOutput::loopbackRate);
    // One second more than is queued, with the scheduler standing still so that no top-up can
    // happen.
    render(ahead + 1);
    EXPECT_FALSE(sounds.isRunning());
    scheduler.advance(Sounds::devicePollInterval);
    EXPECT_TRUE(sounds.isRunning());
    EXPECT_NEAR(gainBetween(render(0.5), music, queued), 1.0, 0.001);
}

TEST_F(SoundsPlaybackTest, AShortFadeIsOneStep) {
    sounds.use(sounds.load());
    sounds.start();
    // Completes the opening fade, so the short one starts from a settled 1.
    scheduler.advance(1.2);
    ASSERT_EQ(sounds.musicFade(), 1.0);
    sounds.fade(0.5, 0.04);
    scheduler.advance(0.04);
    EXPECT_EQ(sounds.musicFade(), 0.5);
    // The player's gain is volume times fade; 0.35 is the music volume Sounds starts with, as none
    // is set here.
    EXPECT_FLOAT_EQ(output.gainOf(musicPlayer()), 0.35f * 0.5f);
}

TEST_F(SoundsPlaybackTest, AfterADeviceChangeTheMusicPlaysAgain) {
    sounds.use(sounds.load());
    sounds.setMusicVolume(1);
    sounds.start(0);
    scheduler.advance(0);
    // Moves the music off its beginning, so that the zero below proves a restart.
    render(1);
    sounds.simulateDeviceChange();
    EXPECT_TRUE(sounds.isRunning());
    EXPECT_EQ(output.framesPlayed(musicPlayer()), 0u);
    const auto rendered = render(0.5);
    // Measured from music frame 0: after the change the theme begins again instead of going on one
    // second in.
    EXPECT_NEAR(gainBetween(rendered, decoded("music"), 0), 1.0, 0.001);
    sounds.play("open");
    EXPECT_TRUE(output.isPlaying(effectPlayer(0)));
}

TEST(SoundsOnASystemDevice, RunsAndComesBackAfterADeviceChange) {
    // Without the null driver this test would depend on the machine's sound hardware.
    ASSERT_TRUE(nullBackend);
    SoundFolders folders;
    FfmpegDecoder decoder;
    OpenAlOutput output;
    ManualScheduler scheduler;
    Sounds sounds(decoder, output, scheduler);
    sounds.userDir = folders.user();
    sounds.bundleDir = shippedSounds;
    int lost = 0;
    sounds.onSoundLost.add([&lost] { ++lost; });
    sounds.use(sounds.load());
    sounds.start();
    ASSERT_TRUE(sounds.isRunning());
    scheduler.advance(2);
    sounds.simulateDeviceChange();
    EXPECT_TRUE(sounds.isRunning());
    scheduler.advance(2);
    EXPECT_TRUE(sounds.isRunning());
    // The device plays in real time, longer than the music queued ahead.
    for (int tick = 0; tick < 12; ++tick) {
        // Real and scheduled time move together here, twelve times 250 ms or three seconds, so the
        // top-ups have to keep pace with a device that does not wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        scheduler.advance(0.25);
    }
    EXPECT_TRUE(sounds.isRunning());
    EXPECT_EQ(lost, 0);
}

// Every kind of file the custom folder accepts, made here by ffmpeg.
class CustomKindTest : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(CustomKindTest, DecodesFromTheCustomFolder) {
    const auto& [extension, options] = GetParam();
    SoundFolders folders;
    const std::string path = folders.user() + "/edge." + extension;
    ASSERT_TRUE(SoundFolders::make(path, "sine=frequency=440:duration=0.3", options));
    FfmpegDecoder decoder;
    OpenAlOutput output{OpenAlOutput::Device::loopback};
    ManualScheduler scheduler;
    Sounds sounds(decoder, output, scheduler);
    sounds.userDir = folders.user();
    // Nothing is put in the bundle folder, so "edge" can come only from the custom file.
    sounds.bundleDir = folders.bundle();
    sounds.use(sounds.load());
    EXPECT_EQ(sounds.sources().at("edge"), path);
    EXPECT_THAT(sounds.failedUser(), IsEmpty());
    const auto buffer = sounds.decode(path);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->format, (AudioFormat{44100, 2}));
    // 0.03 s is 1323 frames, wide enough for one frame of codec padding: 1024 samples in AAC, 1152
    // in MP3.
    EXPECT_NEAR(buffer->seconds(), 0.3, 0.03);
    const auto highest = std::ranges::max(buffer->samples, {}, [](std::int16_t s) { return std::abs(int(s)); });
    // About a tenth of the expected peak either way, since lossy codecs do not keep the exact
    // height.
    EXPECT_NEAR(std::abs(int(highest)), 4096, 400);
}

// The pairs vary sample rate, byte order and sample width as well as the container. The extension
// names each test, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(EveryExtension, CustomKindTest,
                         ::testing::Values(std::pair{"ogg", "-ac 1 -c:a libvorbis"},
                                           std::pair{"wav", "-ac 1 -ar 22050 -c:a pcm_s16le"},
                                           std::pair{"m4a", "-ac 1 -c:a aac"},
                                           std::pair{"caf", "-ac 1 -ar 48000 -c:a pcm_s16be"},
                                           std::pair{"aiff", "-ac 1 -c:a pcm_s16be"},
                                           std::pair{"aif", "-ac 1 -ar 32000 -c:a pcm_s24be"},
                                           std::pair{"mp3", "-ac 1 -c:a libmp3lame -b:a 128k"},
                                           std::pair{"flac", "-ac 1 -c:a flac"}),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
}  // namespace vantora
