#include "sound/plugin/PluginDecoder.h"

#include "SoundFolders.h"
#include "sound/ffmpeg/FfmpegDecoder.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace vantora {
namespace {

using testing::SoundFolders;

constexpr AudioFormat common{44100, 2};

std::string tone(const SoundFolders& folders) {
    const std::string path = folders.scratch() + "/tone.ogg";
    EXPECT_TRUE(SoundFolders::make(path, "sine=frequency=440:duration=0.3", "-ac 1 -ar 22050"));
    return path;
}

TEST(PluginDecoder, DecodesExactlyAsTheDecoderItHolds) {
    SoundFolders folders;
    const std::string path = tone(folders);
    FfmpegDecoder direct;
    PluginDecoder plugged(VANTORA_DECODER_PLUGIN);
    const auto expected = direct.decode(path, common);
    const auto decoded = plugged.decode(path, common);
    ASSERT_TRUE(expected && decoded);
    EXPECT_EQ(decoded->format, common);
    EXPECT_EQ(decoded->samples, expected->samples);
    EXPECT_FALSE(plugged.decode(folders.scratch() + "/missing.ogg", common));
}

// The loader thread and the main thread may ask for the first sound at once.
TEST(PluginDecoder, OpensTheLibraryOnceWhenManyThreadsDecodeFirst) {
    SoundFolders folders;
    const std::string path = tone(folders);
    PluginDecoder plugged(VANTORA_DECODER_PLUGIN);
    std::vector<std::optional<PcmBuffer>> results(4);
    {
        std::vector<std::jthread> threads;
        for (auto& result : results) threads.emplace_back([&] { result = plugged.decode(path, common); });
    }
    for (const auto& result : results) {
        ASSERT_TRUE(result);
        EXPECT_EQ(result->samples, results.front()->samples);
    }
}

TEST(PluginDecoder, AMissingOrForeignLibraryDecodesNothing) {
    SoundFolders folders;
    const std::string path = tone(folders);
    const std::string junk = SoundFolders::write(folders.scratch(), "junk.so", "not a library");
    for (const std::string& library : {folders.scratch() + "/absent.so", junk, std::string("libz.so.1")}) {
        PluginDecoder plugged(library);
        EXPECT_FALSE(plugged.decode(path, common)) << library;
        EXPECT_FALSE(plugged.decode(path, common)) << library;
    }
}

}  // namespace
}  // namespace vantora
