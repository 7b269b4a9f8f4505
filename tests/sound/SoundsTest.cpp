#include "sound/Sounds.h"

#include "SoundFolders.h"
#include "support/FakeAudioOutput.h"
#include "support/FakeSoundDecoder.h"
#include "support/ManualScheduler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

namespace vantora {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::FakeAudioOutput;
using testing::FakeSoundDecoder;
using testing::ManualScheduler;
using testing::SoundFolders;

constexpr const char* ownFiles[] = {"menu_move", "menu_select", "menu_back", "edge",
                                    "correct",   "wrong",       "menu_open", "music_main_theme"};

class SoundsTest : public ::testing::Test {
protected:
    SoundsTest() {
        sounds.userDir = folders.user();
        sounds.bundleDir = folders.bundle();
        sounds.onSoundLost.add([this] { ++soundLost; });
    }

    void shipEverything() {
        for (const char* file : ownFiles) SoundFolders::write(folders.bundle(), std::string(file) + ".m4a", "sound");
    }
    void loadAndStart() {
        sounds.use(sounds.load());
        sounds.start();
    }
    AudioOutput::PlayerId musicPlayer() const { return output.playerOrder().at(0); }
    AudioOutput::PlayerId effectPlayer(std::size_t index) const { return output.playerOrder().at(1 + index); }
    float musicGain() const { return output.players.at(musicPlayer()).gain; }

    SoundFolders folders;
    FakeSoundDecoder decoder;
    FakeAudioOutput output;
    ManualScheduler scheduler;
    Sounds sounds{decoder, output, scheduler};
    int soundLost = 0;
};

TEST_F(SoundsTest, LocatesCustomFilesFirstInExtensionOrder) {
    struct Case {
        std::vector<std::string> user;
        std::vector<std::string> bundle;
        std::string expected;
        bool user_;
    };
    const Case cases[] = {
        {{"edge.wav", "edge.ogg"}, {"edge.m4a"}, "user/edge.ogg", true},
        {{"edge.flac", "edge.mp3"}, {"edge.m4a"}, "user/edge.mp3", true},
        {{"edge.aif", "edge.aiff"}, {}, "user/edge.aiff", true},
        {{"edge.txt", "menu_move.wav", "Edge.wav"}, {"edge.ogg", "edge.caf"}, "bundle/edge.caf", false},
        {{}, {"edge.ogg", "edge.wav"}, "bundle/edge.wav", false},
        {{}, {"edge.flac", "edge.mp3"}, "", false},
    };
    for (const Case& c : cases) {
        SoundFolders scratch;
        for (const auto& name : c.user) SoundFolders::write(scratch.user(), name, "sound");
        for (const auto& name : c.bundle) SoundFolders::write(scratch.bundle(), name, "sound");
        sounds.userDir = scratch.user();
        sounds.bundleDir = scratch.bundle();
        const Sounds::Location found = sounds.locate("edge");
        if (c.expected.empty()) {
            EXPECT_FALSE(found.path.has_value()) << *found.path;
            continue;
        }
        ASSERT_TRUE(found.path.has_value()) << c.expected;
        EXPECT_EQ(*found.path, scratch.scratch() + "/" + c.expected);
        EXPECT_EQ(found.user, c.user_) << c.expected;
    }
}

TEST_F(SoundsTest, LoadSortsOutCustomAndOwnFailures) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> user;  // name, content
        std::vector<std::string> bundleBroken;
        std::vector<std::string> bundleMissing;
        std::vector<std::string> failedUser;
        std::vector<std::string> failedBundled;
        std::string wrongSource;
    };
    const Case cases[] = {
        {"nothing custom", {}, {}, {}, {}, {}, "bundle/wrong.m4a"},
        {"a usable custom file", {{"wrong.flac", "sound"}}, {}, {}, {}, {}, "user/wrong.flac"},
        {"a broken custom file", {{"wrong.ogg", "not audio"}}, {}, {}, {"wrong.ogg"}, {}, "bundle/wrong.m4a"},
        {"an empty custom file", {{"wrong.wav", ""}}, {}, {}, {"wrong.wav"}, {}, "bundle/wrong.m4a"},
        {"broken custom and own", {{"wrong.ogg", "not audio"}}, {"wrong"}, {}, {"wrong.ogg"}, {"wrong"}, ""},
        {"missing own sounds", {}, {}, {"menu_select", "correct", "music_main_theme"}, {}, {"correct", "menu_select", "music_main_theme"}, "bundle/wrong.m4a"},
        {"broken own music", {{"music_main_theme.mp3", "not audio"}}, {"music_main_theme"}, {}, {"music_main_theme.mp3"}, {"music_main_theme"}, "bundle/wrong.m4a"},
    };
    for (const Case& c : cases) {
        SoundFolders scratch;
        for (const char* file : ownFiles) {
            const std::string name(file);
            if (std::ranges::count(c.bundleMissing, name) > 0) continue;
            const bool broken = std::ranges::count(c.bundleBroken, name) > 0;
            SoundFolders::write(scratch.bundle(), name + ".m4a", broken ? "not audio" : "sound");
        }
        for (const auto& [name, content] : c.user) SoundFolders::write(scratch.user(), name, content);
        Sounds fresh(decoder, output, scheduler);
        fresh.userDir = scratch.user();
        fresh.bundleDir = scratch.bundle();
        fresh.use(fresh.load());
        EXPECT_EQ(fresh.failedUser(), c.failedUser) << c.what;
        EXPECT_EQ(fresh.failedBundled(), c.failedBundled) << c.what;
        const auto wrong = fresh.sources().find("wrong");
        if (c.wrongSource.empty()) {
            EXPECT_EQ(wrong, fresh.sources().end()) << c.what;
        } else {
            ASSERT_NE(wrong, fresh.sources().end()) << c.what;
            EXPECT_EQ(wrong->second, scratch.scratch() + "/" + c.wrongSource) << c.what;
        }
        const bool musicExpected = std::ranges::count(c.failedBundled, "music_main_theme") == 0;
        EXPECT_EQ(fresh.hasMusic(), musicExpected) << c.what;
    }
}

TEST_F(SoundsTest, LoadsEveryEffectByNameAndTheMusic) {
    shipEverything();
    sounds.use(sounds.load());
    EXPECT_THAT(sounds.effectNames(), ElementsAre("back", "correct", "edge", "move", "open", "select", "wrong"));
    EXPECT_EQ(sounds.sources().at("move"), folders.bundle() + "/menu_move.m4a");
    EXPECT_EQ(sounds.sources().at("music"), folders.bundle() + "/music_main_theme.m4a");
    EXPECT_DOUBLE_EQ(sounds.musicSeconds(), 5.0 / 44100);
    EXPECT_THAT(sounds.failedUser(), IsEmpty());
    EXPECT_THAT(sounds.failedBundled(), IsEmpty());
}

TEST_F(SoundsTest, LoadingChangesNothingUntilTheSoundsAreTakenOver) {
    shipEverything();
    const Sounds::Library loaded = sounds.load();
    EXPECT_EQ(loaded.effects.size(), Sounds::effects.size());
    EXPECT_TRUE(loaded.music != nullptr);
    EXPECT_EQ(loaded.sources.size(), Sounds::effects.size() + 1);
    EXPECT_THAT(sounds.effectNames(), IsEmpty());
    EXPECT_FALSE(sounds.hasMusic());
    EXPECT_THAT(sounds.sources(), IsEmpty());
    sounds.start();
    EXPECT_EQ(output.openAttempts, 0) << "nothing to play before the sounds are taken over";
    sounds.use(loaded);
    sounds.start();
    EXPECT_TRUE(sounds.isRunning());
}

// The user changes the custom folder, or a missing sound is put back, and the
// sounds are loaded again on a worker while the program plays.
TEST_F(SoundsTest, LoadingAgainAfterStartSwapsTheNewSoundsIn) {
    for (const char* file : ownFiles) {
        if (std::string(file) != "edge") SoundFolders::write(folders.bundle(), std::string(file) + ".m4a", "sound");
    }
    loadAndStart();
    ASSERT_THAT(sounds.failedBundled(), ElementsAre("edge"));
    scheduler.advance(0.6);

    SoundFolders::write(folders.bundle(), "edge.m4a", "sound");
    SoundFolders::write(folders.user(), "menu_move.wav", "a longer custom sound");
    auto loading = std::async(std::launch::async, [this] { return sounds.load(); });
    for (int i = 0; i < 50; ++i) sounds.play("move");
    ASSERT_NO_THROW(sounds.use(loading.get()));

    EXPECT_THAT(sounds.failedBundled(), IsEmpty());
    EXPECT_EQ(sounds.sources().at("move"), folders.user() + "/menu_move.wav");
    EXPECT_TRUE(sounds.isRunning());
    EXPECT_FLOAT_EQ(musicGain(), static_cast<float>(0.35 * 0.5)) << "the music goes on at its fade";
    output.log.clear();
    ASSERT_NO_THROW(sounds.play("edge"));
    sounds.play("move");
    ASSERT_EQ(output.log.size(), 4u);
    const auto played = [&](std::size_t entry) {
        const std::string& line = output.log.at(entry);
        return output.buffers.at(static_cast<AudioOutput::BufferId>(std::stoul(line.substr(line.rfind(' ') + 1))));
    };
    EXPECT_EQ(played(1), 5u);
    EXPECT_EQ(played(3), std::string("a longer custom sound").size());
}

TEST_F(SoundsTest, StartLoopsTheMusicAndFadesItInOverTwentyFourTicks) {
    shipEverything();
    loadAndStart();
    ASSERT_TRUE(sounds.isRunning());
    EXPECT_TRUE(output.players.at(musicPlayer()).loop);
    EXPECT_EQ(output.players.size(), 1 + Sounds::poolSize);
    EXPECT_FLOAT_EQ(musicGain(), 0);
    EXPECT_FLOAT_EQ(output.players.at(effectPlayer(5)).gain, 0.7f);
    const std::pair<int, double> ticks[] = {{1, 1.0 / 24}, {12, 0.5}, {23, 23.0 / 24}, {24, 1.0}};
    int done = 0;
    for (const auto& [tick, fade] : ticks) {
        scheduler.advance(0.05 * (tick - done));
        done = tick;
        EXPECT_NEAR(sounds.musicFade(), fade, 1e-9) << tick;
        EXPECT_FLOAT_EQ(musicGain(), static_cast<float>(0.35 * sounds.musicFade())) << tick;
    }
    scheduler.advance(1);
    EXPECT_DOUBLE_EQ(sounds.musicFade(), 1.0);
}

TEST_F(SoundsTest, FadeTakesTwentyStepsPerSecondAndAtLeastOne) {
    shipEverything();
    sounds.use(sounds.load());
    sounds.start(0);
    scheduler.advance(0);
    ASSERT_DOUBLE_EQ(sounds.musicFade(), 1.0);
    const struct {
        double seconds;
        int steps;
    } cases[] = {{0.04, 1}, {0.0, 1}, {0.09, 1}, {0.1, 2}, {0.6, 12}, {1.2, 24}, {0.33, 6}};
    double from = 1.0;
    for (const auto& c : cases) {
        const double target = from == 1.0 ? 0.0 : 1.0;
        sounds.fade(target, c.seconds);
        const double interval = c.seconds / c.steps;
        scheduler.advance(interval);
        EXPECT_NEAR(sounds.musicFade(), from + (target - from) / c.steps, 1e-9) << c.seconds;
        scheduler.advance(interval * (c.steps - 1) - 1e-9);
        if (c.steps > 1) {
            EXPECT_NE(sounds.musicFade(), target) << c.seconds;
        }
        scheduler.advance(2e-9);
        EXPECT_EQ(sounds.musicFade(), target) << c.seconds;
        from = target;
    }
}

TEST_F(SoundsTest, ANewFadeReplacesTheRunningOneFromWhereItGot) {
    shipEverything();
    loadAndStart();
    scheduler.advance(0.6);
    ASSERT_NEAR(sounds.musicFade(), 0.5, 1e-9);
    sounds.fade(0, 0.6);
    scheduler.advance(0.3);
    EXPECT_NEAR(sounds.musicFade(), 0.25, 1e-9);
    scheduler.advance(5);
    EXPECT_EQ(sounds.musicFade(), 0);
    EXPECT_FLOAT_EQ(musicGain(), 0);
}

TEST_F(SoundsTest, VolumesReachEveryPlayerAtOnce) {
    shipEverything();
    loadAndStart();
    scheduler.advance(0.6);
    sounds.setMusicVolume(0.8);
    sounds.setSoundVolume(0.25);
    EXPECT_FLOAT_EQ(musicGain(), static_cast<float>(0.8 * 0.5));
    for (std::size_t i = 0; i < Sounds::poolSize; ++i) EXPECT_FLOAT_EQ(output.players.at(effectPlayer(i)).gain, 0.25f);
}

TEST_F(SoundsTest, EffectsTakeThePlayersInTurnAndTheSeventhCutsOffTheFirst) {
    shipEverything();
    loadAndStart();
    output.log.clear();
    for (const char* name : {"move", "select", "back", "edge", "correct", "wrong", "open"}) sounds.play(name);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < 7; ++i) {
        const auto player = std::to_string(effectPlayer(i % Sounds::poolSize));
        expected.push_back("stop " + player);
        expected.push_back("play " + player + " ");
    }
    ASSERT_EQ(output.log.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(output.log[i].starts_with(expected[i])) << i;
    EXPECT_NE(output.log[1], output.log[13]) << "the first player now holds the seventh effect";
    for (std::size_t i = 0; i < Sounds::poolSize; ++i) EXPECT_TRUE(output.isPlaying(effectPlayer(i))) << i;
}

TEST_F(SoundsTest, PlayDoesNothingBeforeStartOrForAnUnknownName) {
    shipEverything();
    sounds.use(sounds.load());
    sounds.play("move");
    EXPECT_EQ(output.openAttempts, 0);
    sounds.start();
    const auto before = output.log;
    for (const char* name : {"", "Move", "music", "tick", "menu_move"}) sounds.play(name);
    EXPECT_EQ(output.log, before);
}

TEST_F(SoundsTest, StartBeforeLoadDoesNothing) {
    shipEverything();
    sounds.start();
    EXPECT_EQ(output.openAttempts, 0);
    EXPECT_FALSE(sounds.started());
}

TEST_F(SoundsTest, StartRetriesOnceHalfASecondLater) {
    struct Case {
        std::deque<bool> opens;
        bool started;
        int lost;
    };
    const Case cases[] = {{{false, true}, true, 0}, {{false, false}, false, 1}};
    for (const Case& c : cases) {
        shipEverything();
        FakeAudioOutput device;
        device.openResults = c.opens;
        Sounds fresh(decoder, device, scheduler);
        fresh.bundleDir = folders.bundle();
        int lost = 0;
        fresh.onSoundLost.add([&lost] { ++lost; });
        fresh.use(fresh.load());
        fresh.start();
        EXPECT_FALSE(fresh.started());
        scheduler.advance(0.49);
        EXPECT_EQ(device.openAttempts, 1);
        scheduler.advance(0.02);
        EXPECT_EQ(fresh.started(), c.started);
        EXPECT_EQ(fresh.isRunning(), c.started);
        EXPECT_EQ(lost, c.lost);
        fresh.play("move");
        scheduler.advance(5);
        EXPECT_EQ(device.openAttempts, 2) << "neither a play nor time tries again";
    }
}

TEST_F(SoundsTest, ALostDeviceIsNoticedAndTheMusicStartsAgain) {
    shipEverything();
    loadAndStart();
    scheduler.advance(2);
    output.loseDevice();
    decoder.decoded.clear();
    EXPECT_FALSE(sounds.isRunning());
    scheduler.advance(Sounds::devicePollInterval);
    EXPECT_TRUE(sounds.isRunning());
    // The output had the only copy of the effects: they are decoded again.
    EXPECT_EQ(decoder.decoded.size(), Sounds::effects.size());
    EXPECT_EQ(output.buffers.size(), Sounds::effects.size());
    EXPECT_TRUE(output.streams.contains(musicPlayer()));
    EXPECT_FLOAT_EQ(musicGain(), 0.35f);
    EXPECT_EQ(soundLost, 0);
}

TEST_F(SoundsTest, AFailedRestartIsRetriedAndReportedOnceUntilOneSucceeds) {
    shipEverything();
    loadAndStart();
    output.openResults = {false, false};
    sounds.simulateDeviceChange();
    EXPECT_FALSE(sounds.isRunning());
    EXPECT_EQ(soundLost, 0);
    scheduler.advance(Sounds::retryDelay);
    EXPECT_EQ(soundLost, 1);

    output.openResults = {false, false};
    sounds.simulateDeviceChange();
    scheduler.advance(Sounds::retryDelay);
    EXPECT_EQ(soundLost, 1) << "later failures stay silent";

    sounds.simulateDeviceChange();
    EXPECT_TRUE(sounds.isRunning());
    output.openResults = {false, false};
    sounds.simulateDeviceChange();
    scheduler.advance(Sounds::retryDelay);
    EXPECT_EQ(soundLost, 2) << "a success re-arms the report";
}

TEST_F(SoundsTest, AnEffectReopensAClosedDevice) {
    shipEverything();
    loadAndStart();
    output.openResults = {false, false};
    sounds.simulateDeviceChange();
    scheduler.advance(Sounds::retryDelay);
    ASSERT_FALSE(sounds.isRunning());
    sounds.play("edge");
    EXPECT_TRUE(sounds.isRunning());
    EXPECT_TRUE(output.isPlaying(effectPlayer(0)));
}

// The program's own sounds go to their own decoder, custom sounds to the
// other, and an own sound its decoder refuses to the other too; the same
// holds when a device opened again needs the effects decoded afresh.
TEST_F(SoundsTest, EachSoundGoesToTheDecoderForWhereItCameFrom) {
    shipEverything();
    SoundFolders::write(folders.user(), "wrong.ogg", "sound");
    struct OwnDecoder final : SoundDecoder {
        FakeSoundDecoder reads;
        std::optional<PcmBuffer> decode(const std::string& path, AudioFormat target) override {
            if (path.ends_with("/edge.m4a")) return reads.decoded.push_back(path), std::nullopt;
            return reads.decode(path, target);
        }
        std::unique_ptr<SoundStream> openStream(const std::string& path, AudioFormat target) override {
            return reads.openStream(path, target);
        }
    } own;
    Sounds routed(own, decoder, output, scheduler);
    routed.userDir = folders.user();
    routed.bundleDir = folders.bundle();
    routed.use(routed.load());
    routed.start();
    routed.simulateDeviceChange();
    EXPECT_THAT(routed.failedBundled(), IsEmpty());
    const auto bundled = [&](const std::string& file) { return folders.bundle() + "/" + file + ".m4a"; };
    const std::string custom = folders.user() + "/wrong.ogg";
    const std::vector<std::string> ownOnce{bundled("correct"), bundled("edge"),       bundled("menu_move"),
                                           bundled("menu_open"), bundled("menu_back"), bundled("menu_select")};
    std::vector<std::string> ownExpected = ownOnce;
    ownExpected.push_back(bundled("music_main_theme"));
    ownExpected.insert(ownExpected.end(), ownOnce.begin(), ownOnce.end());
    std::ranges::sort(ownExpected);
    std::vector<std::string> ownDecoded = own.reads.decoded;
    std::ranges::sort(ownDecoded);
    EXPECT_EQ(ownDecoded, ownExpected);
    std::vector<std::string> otherDecoded = decoder.decoded;
    std::ranges::sort(otherDecoded);
    EXPECT_EQ(otherDecoded, (std::vector<std::string>{bundled("edge"), bundled("edge"), custom, custom}));
}

TEST(SoundsNotice, CustomSoundsThatFailedAreListedWithTheKindsThatPlay) {
    EXPECT_EQ(Sounds::customSoundsNotice(Words::of(Words::Profile::mac), "edge.wav and move.ogg"),
              "A sound in your custom sounds folder could not be loaded: edge.wav and move.ogg. Sounds need to be a "
              "kind the Mac can play, such as WAV, M4A or Ogg Vorbis.");
}

}  // namespace
}  // namespace vantora
