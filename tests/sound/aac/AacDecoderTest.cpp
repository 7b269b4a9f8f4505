#include "sound/aac/AacDecoder.h"
#include "sound/ffmpeg/FfmpegDecoder.h"

#include "SoundFolders.h"
#include "StreamFrames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string_view>
#include <vector>

namespace vantora {
namespace {

using testing::SoundFolders;

constexpr AudioFormat common{44100, 2};
const std::string shipped = std::string(VANTORA_RESOURCE_SOURCE_DIR) + "/sounds";

struct Difference {
    int largest = 0;
    double rms = 0;
    double unequalShare = 0;
};

Difference difference(const std::vector<std::int16_t>& left, const std::vector<std::int16_t>& right) {
    Difference found;
    const std::size_t count = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < count; ++i) {
        const int step = std::abs(int(left[i]) - int(right[i]));
        found.largest = std::max(found.largest, step);
        found.rms += double(step) * step;
        if (step > 0) found.unequalShare += 1;
    }
    found.rms = count > 0 ? std::sqrt(found.rms / double(count)) : 0;
    found.unequalShare = count > 0 ? found.unequalShare / double(count) : 0;
    return found;
}

class AacDecoderTest : public ::testing::Test {
protected:
    // Both decodes, which must be there and have the same length.
    Difference compare(const std::string& path, AudioFormat target) {
        const auto ours = light.decode(path, target);
        const auto theirs = reference.decode(path, target);
        if (!ours || !theirs) {
            ADD_FAILURE() << path << (ours ? "" : " light") << (theirs ? "" : " reference") << " gave nothing";
            return {};
        }
        EXPECT_EQ(ours->format, target) << path;
        EXPECT_EQ(ours->frames(), theirs->frames()) << path;
        return difference(ours->samples, theirs->samples);
    }

    AacDecoder light;
    FfmpegDecoder reference;
    SoundFolders folders;
};

// Without perceptual noise substitution both decoders compute the same
// samples but for the order of their float sums: at most one step apart, and
// that rarely (rounding another way would move about half the samples).
TEST_F(AacDecoderTest, DecodesAsFfmpegToWithinOneStep) {
    const struct {
        const char* name;
        const char* source;
        const char* channels;
        AudioFormat target;
    } cases[] = {
        {"mono.m4a", "sine=frequency=440:duration=0.3", "1", common},
        {"short.m4a", "sine=frequency=880:duration=0.045", "1", common},
        {"noise.m4a", "anoisesrc=duration=1.2:color=pink:amplitude=0.5", "2", common},
        {"to-mono.m4a", "sine=frequency=500:duration=0.5", "1", {44100, 1}},
    };
    for (const auto& c : cases) {
        const std::string path = folders.scratch() + "/" + c.name;
        ASSERT_TRUE(SoundFolders::make(path, c.source,
                                       std::string("-ar 44100 -c:a aac -aac_pns 0 -ac ") + c.channels)) << c.name;
        const Difference found = compare(path, c.target);
        EXPECT_LE(found.largest, 1) << c.name;
        EXPECT_LT(found.unequalShare, 0.01) << c.name;
    }
}

// The shipped sounds use noise substitution, whose noise each decoder draws
// from a generator of its own: the same energy in the same bands, not the
// same samples. Their lengths are equal; the difference stays at the level of
// rounding overall (2 steps RMS, about -84 dB) and under 1% of full scale at
// any one sample, where a sound cut at another frame, another level or a
// lost channel differs by thousands.
TEST_F(AacDecoderTest, EveryShippedSoundDecodesAsFfmpegDecodesIt) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(shipped)) files.push_back(entry.path().string());
    ASSERT_GE(files.size(), 8u);
    for (const auto& file : files) {
        const Difference found = compare(file, common);
        EXPECT_LE(found.rms, 2.0) << file;
        EXPECT_LE(found.largest, 328) << file;
    }
}

// The theme is streamed and read from its start again at every loop.
TEST_F(AacDecoderTest, TheMusicStreamGivesTheWholeDecodeAgainAfterEveryRewind) {
    const std::string theme = shipped + "/music_main_theme.m4a";
    const auto whole = light.decode(theme, common);
    auto stream = light.openStream(theme, common);
    ASSERT_TRUE(whole && stream);
    EXPECT_EQ(stream->format(), common);
    std::vector<std::int16_t> beyond(20);
    for (const std::size_t pieceFrames : {std::size_t(1000), std::size_t(22050), std::size_t(70000)}) {
        EXPECT_EQ(testing::readAll(*stream, pieceFrames), whole->samples) << pieceFrames;
        EXPECT_EQ(stream->read(beyond), 0u) << "stays at its end";
        ASSERT_TRUE(stream->rewind());
    }
}

// Where the light decoder cannot give what FFmpeg gives, it gives nothing,
// so that FFmpeg decodes the file instead.
TEST_F(AacDecoderTest, WhatItCannotConvertExactlyIsLeftToFfmpeg) {
    const std::string other = folders.scratch() + "/other.m4a";
    const std::string fast = folders.scratch() + "/fast.m4a";
    ASSERT_TRUE(SoundFolders::make(other, "sine=frequency=500:duration=0.3", "-ac 1 -ar 44100 -c:a alac"));
    ASSERT_TRUE(SoundFolders::make(fast, "sine=frequency=500:duration=0.3", "-ac 1 -ar 48000 -c:a aac"));
    const struct {
        std::string path;
        AudioFormat target;
    } cases[] = {
        {shipped + "/menu_move.m4a", {48000, 2}},
        {shipped + "/music_main_theme.m4a", {44100, 1}},
        {other, common},
        {fast, common},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(light.decode(c.path, c.target)) << c.path << " " << c.target.sampleRate;
        EXPECT_FALSE(light.openStream(c.path, c.target)) << c.path << " " << c.target.sampleRate;
    }
    EXPECT_TRUE(light.decode(shipped + "/menu_move.m4a", {44100, 1}));
}

using Bytes = std::vector<std::uint8_t>;

// Where a box (or any other byte pattern) starts in the file.
std::size_t find(const Bytes& bytes, std::string_view pattern) {
    const auto found = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end(),
                                   [](std::uint8_t byte, char wanted) { return byte == std::uint8_t(wanted); });
    EXPECT_NE(found, bytes.end()) << pattern;
    return static_cast<std::size_t>(found - bytes.begin());
}
std::size_t box(const Bytes& bytes, std::string_view type) { return find(bytes, type) - 4; }

void put(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + std::size_t(i)) = std::uint8_t(value >> (24 - 8 * i));
}

TEST_F(AacDecoderTest, DamagedOrHostileFilesGiveNothing) {
    std::ifstream in(shipped + "/menu_move.m4a", std::ios::binary);
    const Bytes original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(original.size(), 1000u);
    const struct {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }},
        {"only the file type", [](Bytes& b) { b.resize(28); }},
        {"cut inside the movie box", [](Bytes& b) { b.resize(300); }},
        {"cut inside the sound data", [](Bytes& b) { b.resize(b.size() - 100); }},
        {"movie box past the end", [](Bytes& b) { put(b, box(b, "moov"), 0x7fffffff); }},
        {"movie box of a huge 64-bit size", [](Bytes& b) { put(b, box(b, "moov"), 1); }},
        {"track past the movie's end", [](Bytes& b) { put(b, box(b, "trak"), 0xffffff00); }},
        {"track of size zero", [](Bytes& b) { put(b, box(b, "trak"), 0); }},
        {"box smaller than its header", [](Bytes& b) { put(b, box(b, "stbl"), 4); }},
        {"huge sample count", [](Bytes& b) { put(b, box(b, "stsz") + 16, 0xffffffff); }},
        {"huge sample", [](Bytes& b) { put(b, box(b, "stsz") + 20, 0xfffffff0); }},
        {"huge chunk count", [](Bytes& b) { put(b, box(b, "stco") + 12, 0x40000000); }},
        {"chunk past the end", [](Bytes& b) { put(b, box(b, "stco") + 16, 0xffffff00); }},
        {"huge sample-to-chunk count", [](Bytes& b) { put(b, box(b, "stsc") + 12, 0xfffffff0); }},
        {"samples in no chunk", [](Bytes& b) { put(b, box(b, "stsc") + 20, 1); }},
        {"huge duration count", [](Bytes& b) { put(b, box(b, "stts") + 12, 0xfffffff0); }},
        {"durations for more samples", [](Bytes& b) { put(b, box(b, "stts") + 16, 0x7fffffff); }},
        {"no sound track", [](Bytes& b) { put(b, find(b, "soun"), 0x76696465); }},
        {"not AAC", [](Bytes& b) { put(b, find(b, "mp4a"), 0x616c6163); }},
        {"not AAC-LC", [](Bytes& b) { b.at(find(b, "\x05\x80\x80\x80\x05") + 5) = 0x2a; }},
        {"an empty edit", [](Bytes& b) { put(b, box(b, "elst") + 20, 0xffffffff); }},
        {"two edits", [](Bytes& b) { put(b, box(b, "elst") + 12, 2); }},
    };
    for (const auto& c : cases) {
        Bytes damaged = original;
        c.damage(damaged);
        const std::string path =
            SoundFolders::write(folders.scratch(), "damaged.m4a", std::string(damaged.begin(), damaged.end()));
        EXPECT_FALSE(light.decode(path, common)) << c.what;
        EXPECT_FALSE(light.openStream(path, common)) << c.what;
    }
}

}  // namespace
}  // namespace vantora
