#include "settings/Settings.h"

#include "base/AtomicFile.h"
#include "settings/SpeechLevels.h"
#include "base/FileContents.h"
#include "settings/Lenient.h"
#include "settings/SettingsJson.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace vantora {
namespace {

namespace Key {
constexpr const char* musicVolume = "music_volume";
constexpr const char* soundVolume = "sound_volume";
constexpr const char* menuSounds = "menu_sounds";
constexpr const char* highContrast = "high_contrast";
constexpr const char* highContrastChosen = "high_contrast_chosen";
constexpr const char* textSize = "text_size";
constexpr const char* speechMode = "speech_mode";
constexpr const char* speechRate = "speech_rate";
constexpr const char* speechPitch = "speech_pitch";
constexpr const char* speechLevel = "speech_level";
constexpr const char* braille = "braille";
constexpr const char* fnNoticeGiven = "fn_notice_given";
}  // namespace Key

constexpr int lastTextSize = static_cast<int>(C::textSizes.size()) - 1;
constexpr int highestCopyNumber = 99;

// A missing key reads exactly as JSON null under every reading rule.
const nlohmann::json& member(const nlohmann::json& dictionary, const char* key) {
    static const nlohmann::json null;
    if (!dictionary.is_object()) return null;
    const auto found = dictionary.find(key);
    return found == dictionary.end() ? null : *found;
}

std::optional<std::string> speechModeFrom(const nlohmann::json& value) {
    if (!value.is_string()) return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    if (text == "screen_reader") return text;
    // "sapi" is the Windows edition's name for the system voice.
    if (text == "system" || text == "sapi") return "system";
    return std::nullopt;
}

std::string speechLevelFrom(const nlohmann::json& value) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (std::ranges::find(C::speechLevels, text) != C::speechLevels.end()) return text;
    }
    return std::string(C::defaultSpeechLevel);
}

// Moves the file to path + ".corrupt-N" for the first N whose name is free,
// never replacing anything already there. Returns the new path, or nothing
// when no copy could be made.
std::optional<std::string> moveToFreeCopyName(const std::string& path) {
    for (int number = 1; number <= highestCopyNumber; ++number) {
        const std::string candidate = path + ".corrupt-" + std::to_string(number);
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) return candidate;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return std::nullopt;
        // A file system without no-replace renames: look first, then move.
        struct stat existing {};
        if (::lstat(candidate.c_str(), &existing) == 0) continue;
        return ::rename(path.c_str(), candidate.c_str()) == 0 ? std::optional(candidate) : std::nullopt;
    }
    return std::nullopt;
}

std::string lastComponent(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Whether anything at all is at the path itself: a dangling link or one that
// loops cannot be opened, yet it is the user's and is not a missing file.
bool somethingAt(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

LatestFileWriter::Outcome writeSettingsFile(const std::string& path, std::string_view text) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    return AtomicFile::write(path, text);
}

// The launch notice for a file that could not be read: where its copy is, or
// that it stays where it is and nothing will be saved over it.
std::string unreadableNotice(const std::string& name, const std::optional<std::string>& copyName) {
    const std::string unreadable = name + " was damaged and could not be read.";
    if (copyName) return unreadable + " A copy was saved as " + *copyName + ".";
    return unreadable + " It was left where it is, so changes to the settings will not be saved.";
}

// Why saves are refused while such a file stays in place.
std::string refusedSaveError(const std::string& name) {
    return "Could not save " + name + ": the file there could not be read and is kept as it is";
}

}  // namespace

Settings::Settings(std::string path, bool loadNow)
    : speechLevel(C::defaultSpeechLevel),
      path(std::move(path)),
      writer([file = this->path](std::string_view text) { return writeSettingsFile(file, text); }) {
    if (loadNow) load();
}

void Settings::load() {
    if (path.empty()) return;
    // With no write of ours going on, every temporary file beside the
    // settings file is a leftover of a run killed while saving.
    writer.flush();
    AtomicFile::removeLeftovers(path);
    const auto bytes = FileContents::read(path, SettingsJson::maxFileBytes);
    if (bytes) {
        if (const auto object = SettingsJson::parseObject(*bytes)) {
            apply(*object);
            outcome = LoadOutcome::read;
            return;
        }
    } else if (bytes.error() == FileContents::ReadFailure::missing && !somethingAt(path)) {
        outcome = LoadOutcome::noFile;
        return;
    }
    setUnreadableFileAside();
}

void Settings::setUnreadableFileAside() {
    const std::optional<std::string> copy = moveToFreeCopyName(path);
    outcome = copy ? LoadOutcome::movedAside : LoadOutcome::keptInPlace;
    loadError = unreadableNotice(fileName(), copy ? std::optional(lastComponent(*copy)) : std::nullopt);
}

void Settings::apply(const nlohmann::json& dictionary) {
    const auto at = [&](const char* key) -> const nlohmann::json& { return member(dictionary, key); };
    musicVolume = std::clamp(Lenient::number(at(Key::musicVolume)).value_or(defaultMusicVolume), 0.0, 1.0);
    soundVolume = std::clamp(Lenient::number(at(Key::soundVolume)).value_or(defaultSoundVolume), 0.0, 1.0);
    menuSounds = Lenient::boolean(at(Key::menuSounds)).value_or(true);
    highContrast = Lenient::boolean(at(Key::highContrast)).value_or(false);
    highContrastChosen = Lenient::boolean(at(Key::highContrastChosen)).value_or(false);
    textSize = std::clamp(Lenient::wholeNumber(at(Key::textSize)).value_or(defaultTextSize), 0, lastTextSize);
    speechMode = speechModeFrom(at(Key::speechMode));
    speechRate = std::clamp(Lenient::wholeNumber(at(Key::speechRate)).value_or(defaultSpeechStep), lowestSpeechStep,
                            highestSpeechStep);
    speechPitch = std::clamp(Lenient::wholeNumber(at(Key::speechPitch)).value_or(defaultSpeechStep), lowestSpeechStep,
                             highestSpeechStep);
    speechLevel = speechLevelFrom(at(Key::speechLevel));
    braille = Lenient::boolean(at(Key::braille)).value_or(true);
    fnNoticeGiven = Lenient::boolean(at(Key::fnNoticeGiven)).value_or(false);
}

nlohmann::json Settings::dictionary() const {
    nlohmann::json dictionary = nlohmann::json::object();
    dictionary[Key::musicVolume] = twoPlaces(musicVolume);
    dictionary[Key::soundVolume] = twoPlaces(soundVolume);
    dictionary[Key::menuSounds] = menuSounds;
    dictionary[Key::highContrast] = highContrast;
    dictionary[Key::highContrastChosen] = highContrastChosen;
    dictionary[Key::textSize] = textSize;
    dictionary[Key::speechMode] = speechMode ? nlohmann::json(*speechMode) : nlohmann::json(nullptr);
    dictionary[Key::speechRate] = speechRate;
    dictionary[Key::speechPitch] = speechPitch;
    dictionary[Key::speechLevel] = speechLevel;
    dictionary[Key::braille] = braille;
    dictionary[Key::fnNoticeGiven] = fnNoticeGiven;
    return dictionary;
}

bool Settings::save() {
    if (path.empty()) return true;
    if (outcome == LoadOutcome::keptInPlace) {
        saveRefused = true;
        return false;
    }
    writer.write(SettingsJson::format(dictionary()));
    return true;
}

bool Settings::flush() { return writer.flush().has_value() && !saveRefused; }

std::optional<std::string> Settings::saveError() const {
    if (saveRefused) return refusedSaveError(fileName());
    const auto written = writer.lastOutcome();
    if (written) return std::nullopt;
    return "Could not save " + fileName() + ": " + written.error().message();
}

std::string Settings::textSizeName() const {
    return std::string(C::textSizes[static_cast<std::size_t>(std::clamp(textSize, 0, lastTextSize))]);
}

bool Settings::highContrastWith(bool desktopIncreasesContrast) const {
    return highContrastChosen ? highContrast : highContrast || desktopIncreasesContrast;
}

nlohmann::json Settings::twoPlaces(double x) {
    // Past 2^53 a double has no fraction left to round; NaN and infinity have
    // no decimal form at all.
    constexpr double exactIntegerLimit = 9007199254740992.0;
    if (!std::isfinite(x) || std::fabs(x) >= exactIntegerLimit) return x;
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, 2);
    const std::string_view decimal(text, written.ptr);
    if (decimal.ends_with(".00")) {
        std::int64_t whole = 0;
        std::from_chars(decimal.data(), decimal.data() + decimal.size() - 3, whole);
        return whole;
    }
    double exact = 0;
    std::from_chars(decimal.data(), decimal.data() + decimal.size(), exact);
    return exact;
}

std::string Settings::fileName() const { return lastComponent(path); }

}  // namespace vantora
