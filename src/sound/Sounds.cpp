#include "sound/Sounds.h"

#include "base/Paths.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <tuple>

namespace vantora {
namespace {

// A fade far longer than any the program uses is still bounded in steps.
constexpr double maxFadeSteps = 1e6;
constexpr double fadeStepsPerSecond = 20;

int fadeSteps(double seconds) {
    const double whole = std::floor(seconds * fadeStepsPerSecond);
    if (!(whole >= 2)) return 1;
    return static_cast<int>(std::min(whole, maxFadeSteps));
}

std::string lastComponent(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

}  // namespace

Sounds::Sounds(SoundDecoder& ownSounds, SoundDecoder& anySound, AudioOutput& output, Scheduler& scheduler)
    : userDir(Paths::userSounds()),
      bundleDir(Paths::bundledSounds()),
      ownDecoder(ownSounds),
      anyDecoder(anySound),
      output(output),
      scheduler(scheduler) {}

Sounds::Sounds(SoundDecoder& decoder, AudioOutput& output, Scheduler& scheduler)
    : Sounds(decoder, decoder, output, scheduler) {}

Sounds::~Sounds() {
    for (TimerId* timer : {&fadeTimer, &startRetryTimer, &restartRetryTimer, &pollTimer}) cancelTimer(*timer);
    if (deviceOpen) closeOutput();
}

Sounds::Library Sounds::load() const {
    output.prepare();
    Library found;
    auto byName = effects;
    std::ranges::sort(byName, {}, &Effect::name);
    for (const Effect& effect : byName) {
        PcmBuffer decoded;
        const auto path = loadSound(std::string(effect.file), found, [&](const std::string& candidate) {
            auto buffer = decode(candidate);
            if (buffer) decoded = std::move(*buffer);
            return buffer.has_value();
        });
        if (path) {
            const std::string name(effect.name);
            found.effects.insert_or_assign(name, std::move(decoded));
            found.sources[name] = *path;
        }
    }
    const auto path = loadSound(std::string(music), found, [&](const std::string& candidate) {
        auto opened = openMusic(candidate);
        if (opened) std::tie(found.music, found.musicFrames) = std::move(*opened);
        return opened.has_value();
    });
    if (path) found.sources["music"] = *path;
    return found;
}

void Sounds::use(Library loaded) {
    library = std::move(loaded);
    haveLibrary = true;
    // The device holds copies of the old sounds: open it again with the new.
    if (isStarted) restart(true);
}

// Finds one sound and hands its file to `take`, which tells whether the file
// could be used, and returns the path taken. A custom file that cannot be
// used is reported and the program's own sound is used instead; only a sound
// that cannot be had at all blames the program's sounds.
std::optional<std::string> Sounds::loadSound(const std::string& file, Library& into,
                                             const std::function<bool(const std::string& path)>& take) const {
    const Location found = locate(file);
    if (!found.path) {
        into.failedBundled.push_back(file);
        return std::nullopt;
    }
    if (take(*found.path)) return found.path;
    if (found.user) {
        into.failedUser.push_back(lastComponent(*found.path));
        if (auto own = locateIn(bundleDir, file, bundledExtensions); own && take(*own)) return own;
    }
    into.failedBundled.push_back(file);
    return std::nullopt;
}

Sounds::Location Sounds::locate(const std::string& file) const {
    if (auto path = locateIn(userDir, file, userExtensions)) return {std::move(path), true};
    if (auto path = locateIn(bundleDir, file, bundledExtensions)) return {std::move(path), false};
    return {};
}

std::optional<std::string> Sounds::locateIn(const std::string& dir, const std::string& file,
                                            std::span<const std::string_view> extensions) const {
    if (dir.empty()) return std::nullopt;
    for (std::string_view extension : extensions) {
        std::string path = Paths::join(dir, file + "." + std::string(extension));
        std::error_code error;
        if (std::filesystem::exists(path, error)) return path;
    }
    return std::nullopt;
}

// A path that locate() found in the program's own folder.
bool Sounds::isBundled(const std::string& path) const {
    return !bundleDir.empty() && path == Paths::join(bundleDir, lastComponent(path));
}

std::optional<PcmBuffer> Sounds::decode(const std::string& path) const {
    const auto usable = [](const std::optional<PcmBuffer>& buffer) {
        return buffer && buffer->format == format && buffer->frames() > 0;
    };
    std::optional<PcmBuffer> buffer;
    if (isBundled(path)) buffer = ownDecoder.decode(path, format);
    if (!usable(buffer) && !(isBundled(path) && &ownDecoder == &anyDecoder)) buffer = anyDecoder.decode(path, format);
    if (!usable(buffer)) return std::nullopt;
    return buffer;
}

// Reads the music through once, as decoding it whole would, so that a file
// that gives no frames or is too long is found now rather than while playing.
std::optional<std::pair<std::shared_ptr<SoundStream>, std::size_t>> Sounds::openMusic(const std::string& path) const {
    if (isBundled(path)) {
        if (auto opened = openMusicWith(ownDecoder, path); opened || &ownDecoder == &anyDecoder) return opened;
    }
    return openMusicWith(anyDecoder, path);
}

std::optional<std::pair<std::shared_ptr<SoundStream>, std::size_t>> Sounds::openMusicWith(
    SoundDecoder& decoder, const std::string& path) const {
    std::shared_ptr<SoundStream> stream = decoder.openStream(path, format);
    if (!stream || stream->format() != format) return std::nullopt;
    const auto channels = static_cast<std::size_t>(format.channels);
    const auto pieceFrames = static_cast<std::size_t>(format.sampleRate);
    const auto longest = static_cast<std::size_t>(longestMusic * format.sampleRate);
    std::vector<std::int16_t> piece(pieceFrames * channels);
    std::size_t frames = 0;
    for (;;) {
        const std::size_t got = stream->read(piece);
        frames += got;
        if (frames > longest) return std::nullopt;
        if (got < pieceFrames) break;
    }
    if (frames == 0 || !stream->rewind()) return std::nullopt;
    return std::pair{std::move(stream), frames};
}

void Sounds::start(double fadeIn) {
    if (isStarted || startRetryTimer != 0 || !haveLibrary) return;
    if (openOutput()) {
        startSucceeded(fadeIn);
        return;
    }
    startRetryTimer = scheduler.after(retryDelay, [this, fadeIn] {
        startRetryTimer = 0;
        if (openOutput()) {
            startSucceeded(fadeIn);
        } else {
            reportLost();
        }
    });
}

void Sounds::startSucceeded(double fadeIn) {
    isStarted = true;
    watchDevice();
    startMusic();
    fade(1.0, fadeIn);
}

// Uploads every sound and makes the players on a freshly opened device.
bool Sounds::openOutput() {
    if (!output.open()) return false;
    deviceOpen = true;
    if (!uploadEffects()) return closeOutput(), false;
    musicPlayer = output.addPlayer();
    if (!musicPlayer) return closeOutput(), false;
    for (std::size_t i = 0; i < poolSize; ++i) {
        const auto player = output.addPlayer();
        if (!player) return closeOutput(), false;
        effectPlayers.push_back(*player);
    }
    applyGains();
    return true;
}

// The output keeps its own copy of each effect, so the decoded samples are let
// go once uploaded; a device opened later has them decoded afresh, and an
// effect whose file is gone by then stays silent.
bool Sounds::uploadEffects() {
    for (auto& [name, buffer] : library.effects) {
        if (buffer.samples.empty()) {
            auto again = decode(library.sources.at(name));
            if (!again) continue;
            buffer = std::move(*again);
        }
        const auto id = output.upload(buffer);
        if (!id) return false;
        uploaded[name] = *id;
        std::vector<std::int16_t>().swap(buffer.samples);
    }
    return true;
}

void Sounds::closeOutput() {
    output.close();
    deviceOpen = false;
    uploaded.clear();
    musicPlayer.reset();
    effectPlayers.clear();
}

void Sounds::startMusic() {
    if (!musicPlayer || !library.music) return;
    output.stop(*musicPlayer);
    output.loop(*musicPlayer, library.music);
}

void Sounds::applyGains() {
    if (musicPlayer) output.setGain(*musicPlayer, static_cast<float>(musicGain * fadeFactor));
    for (const auto player : effectPlayers) output.setGain(player, static_cast<float>(effectGain));
}

void Sounds::play(std::string_view name) {
    if (!isStarted) return;
    if (!library.effects.contains(std::string(name))) return;
    if (!deviceOpen && openOutput()) {
        cancelTimer(restartRetryTimer);
        startMusic();
    }
    const auto buffer = uploaded.find(std::string(name));
    if (effectPlayers.empty() || buffer == uploaded.end()) return;
    const auto player = effectPlayers[nextPlayer % effectPlayers.size()];
    nextPlayer = (nextPlayer + 1) % effectPlayers.size();
    output.stop(player);
    output.play(player, buffer->second, false);
}

void Sounds::fade(double target, double seconds) {
    cancelTimer(fadeTimer);
    const int steps = fadeSteps(seconds);
    double interval = seconds / steps;
    if (!(interval > 0)) interval = 0;
    const double from = fadeFactor;
    fadeTimer = scheduler.after(interval, [=, this] { fadeTick(from, target, 1, steps, interval); });
}

void Sounds::fadeTick(double from, double target, int step, int steps, double interval) {
    fadeTimer = 0;
    fadeFactor = from + (target - from) * step / steps;
    applyGains();
    if (step < steps) {
        fadeTimer = scheduler.after(interval, [=, this] { fadeTick(from, target, step + 1, steps, interval); });
    }
}

void Sounds::restart(bool retry) {
    if (!isStarted) return;
    cancelTimer(restartRetryTimer);
    closeOutput();
    if (openOutput()) {
        startMusic();
        failedToRestart = false;
        return;
    }
    if (retry) {
        restartRetryTimer = scheduler.after(retryDelay, [this] {
            restartRetryTimer = 0;
            restart(false);
        });
    } else {
        reportLost();
    }
}

// The output reports a lost device only when asked, so it is asked regularly
// for as long as sound has been started; the same wake tops up the music.
void Sounds::watchDevice() {
    static_assert(devicePollInterval <= AudioOutput::refillInterval);
    pollTimer = scheduler.after(devicePollInterval, [this] {
        pollTimer = 0;
        if (deviceOpen && !output.connected()) {
            restart(true);
        } else if (deviceOpen) {
            output.refill();
        }
        watchDevice();
    });
}

void Sounds::reportLost() {
    if (failedToRestart) return;
    failedToRestart = true;
    onSoundLost();
}

void Sounds::cancelTimer(TimerId& timer) {
    if (timer != 0) scheduler.cancel(timer);
    timer = 0;
}

void Sounds::setSoundVolume(double volume) {
    effectGain = volume;
    applyGains();
}

void Sounds::setMusicVolume(double volume) {
    musicGain = volume;
    applyGains();
}

std::string Sounds::customSoundsNotice(const Words& words, std::string_view listed) {
    return "A sound in your custom sounds folder could not be loaded: " + std::string(listed) +
           ". Sounds need to be a kind " + std::string(words.soundPlayer) +
           " can play, such as WAV, M4A or Ogg Vorbis.";
}

std::vector<std::string> Sounds::effectNames() const {
    std::vector<std::string> names;
    for (const auto& entry : library.effects) names.push_back(entry.first);
    return names;
}

bool Sounds::isRunning() const {
    return deviceOpen && output.connected() && musicPlayer && output.isPlaying(*musicPlayer);
}

}  // namespace vantora
