#pragma once

#include "base/Listeners.h"
#include "base/Scheduler.h"
#include "base/Words.h"
#include "sound/AudioFormat.h"
#include "sound/AudioOutput.h"
#include "sound/PcmBuffer.h"
#include "sound/SoundDecoder.h"
#include "sound/SoundStream.h"

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantora {

// The seven navigation effects and the looping theme, in one format, taken
// from the user's custom sounds folder when a file is there and from the
// program's own sounds otherwise, and played through a fixed pool of players.
// An effect is decoded whole and handed to the output, which keeps the only
// copy (after the output's device is lost it is decoded again); the music is
// read piecewise while it plays. The music fades in and out in small steps;
// a lost output device is reopened and the music started again.
class Sounds {
public:
    struct Effect {
        std::string_view name;
        std::string_view file;
    };
    static constexpr std::array<Effect, 7> effects{{
        {"move", "menu_move"},
        {"select", "menu_select"},
        {"back", "menu_back"},
        {"edge", "edge"},
        {"correct", "correct"},
        {"wrong", "wrong"},
        {"open", "menu_open"},
    }};
    static constexpr std::string_view music = "music_main_theme";
    static constexpr std::array<std::string_view, 8> userExtensions{"ogg", "wav", "m4a", "caf",
                                                                    "aiff", "aif", "mp3", "flac"};
    static constexpr std::array<std::string_view, 4> bundledExtensions{"m4a", "caf", "wav", "ogg"};
    static constexpr std::size_t poolSize = 6;
    static constexpr double retryDelay = 0.5;
    // How often the output is asked whether its device is still there.
    static constexpr double devicePollInterval = 0.5;
    // Longer music is refused: a quarter of an hour is far more than the
    // longest theme anyone would loop.
    static constexpr double longestMusic = 15 * 60;

    struct Location {
        std::optional<std::string> path;
        bool user = false;
    };

    // What loading found: the decoded effects, the music read through once
    // and rewound, where each came from, and the files that could not be
    // used. Made on a worker, taken over by use(). An effect whose samples
    // were handed to the output is left empty.
    struct Library {
        std::map<std::string, PcmBuffer> effects;
        std::shared_ptr<SoundStream> music;
        std::size_t musicFrames = 0;
        // File names (with extension) of custom sounds that could not be used.
        std::vector<std::string> failedUser;
        // File names (without extension) of sounds that could not be had at all.
        std::vector<std::string> failedBundled;
        // Where each loaded sound came from, by effect name and "music".
        std::map<std::string, std::string> sources;
    };

    // Every sound is converted to this format once, when it is loaded.
    static constexpr AudioFormat format{44100, 2};

    // The program's own sounds are decoded by `ownSounds`, and by `anySound`
    // only when that refuses them; custom sounds only by `anySound`. The
    // decoders are used by load(), which may run on a worker, and on the
    // main thread when a reopened device needs the effects again, so they
    // must allow both at once; the output and the scheduler are used only on
    // the main thread, but for the output's prepare(), which load() calls.
    // All must outlive this object.
    Sounds(SoundDecoder& ownSounds, SoundDecoder& anySound, AudioOutput& output, Scheduler& scheduler);
    // One decoder for every sound.
    Sounds(SoundDecoder& decoder, AudioOutput& output, Scheduler& scheduler);
    ~Sounds();
    Sounds(const Sounds&) = delete;
    Sounds& operator=(const Sounds&) = delete;

    // Finds and decodes every sound, and has the output prepared. Touches
    // nothing of this object but the decoder and the two folders (which must
    // not change meanwhile), so it may run on a worker while the main thread
    // plays.
    Library load() const;
    // Main thread: takes over what load() found. After start() the device is
    // opened afresh with the new sounds and the music starts again.
    void use(Library loaded);
    void start(double fadeIn = 1.2);
    void play(std::string_view name);
    void fade(double target, double seconds);
    void restart(bool retry);
    void simulateDeviceChange() { restart(true); }

    double soundVolume() const { return effectGain; }
    void setSoundVolume(double volume);
    double musicVolume() const { return musicGain; }
    void setMusicVolume(double volume);
    double musicFade() const { return fadeFactor; }

    std::vector<std::string> effectNames() const;
    bool hasMusic() const { return library.music != nullptr; }
    double musicSeconds() const { return static_cast<double>(library.musicFrames) / format.sampleRate; }
    bool isRunning() const;
    bool started() const { return isStarted; }

    Location locate(const std::string& file) const;
    std::optional<PcmBuffer> decode(const std::string& path) const;
    // The music stream at its start and its length in frames.
    std::optional<std::pair<std::shared_ptr<SoundStream>, std::size_t>> openMusic(const std::string& path) const;

    // What the sounds in use came from and what failed, as in Library.
    const std::vector<std::string>& failedUser() const { return library.failedUser; }
    const std::vector<std::string>& failedBundled() const { return library.failedBundled; }
    const std::map<std::string, std::string>& sources() const { return library.sources; }
    // The launch notice about failedUser(), given those names already joined
    // as a spoken list.
    static std::string customSoundsNotice(const Words& words, std::string_view listed);

    std::string userDir;
    std::string bundleDir;
    // Called once when sound stopped and could not be started again.
    Listeners<> onSoundLost;

private:
    std::optional<std::string> loadSound(const std::string& file, Library& into,
                                         const std::function<bool(const std::string& path)>& take) const;
    bool isBundled(const std::string& path) const;
    std::optional<std::pair<std::shared_ptr<SoundStream>, std::size_t>> openMusicWith(SoundDecoder& decoder,
                                                                                      const std::string& path) const;
    std::optional<std::string> locateIn(const std::string& dir, const std::string& file,
                                        std::span<const std::string_view> extensions) const;

    bool openOutput();
    bool uploadEffects();
    void closeOutput();
    void startSucceeded(double fadeIn);
    void startMusic();
    void applyGains();
    void fadeTick(double from, double target, int step, int steps, double interval);
    void watchDevice();
    void reportLost();
    void cancelTimer(TimerId& timer);

    SoundDecoder& ownDecoder;
    SoundDecoder& anyDecoder;
    AudioOutput& output;
    Scheduler& scheduler;

    Library library;
    bool haveLibrary = false;

    // What the open device holds; made anew each time it opens.
    bool deviceOpen = false;
    std::map<std::string, AudioOutput::BufferId> uploaded;
    std::optional<AudioOutput::PlayerId> musicPlayer;
    std::vector<AudioOutput::PlayerId> effectPlayers;
    std::size_t nextPlayer = 0;

    bool isStarted = false;
    bool failedToRestart = false;
    double effectGain = 0.7;
    double musicGain = 0.35;
    double fadeFactor = 0;
    TimerId fadeTimer = 0;
    TimerId startRetryTimer = 0;
    TimerId restartRetryTimer = 0;
    TimerId pollTimer = 0;
};

}  // namespace vantora
