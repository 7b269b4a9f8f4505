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

}  // namespace

Settings::Settings(std::string path, bool loadNow)
    : speechLevel(C::defaultSpeechLevel), path(std::move(path)) {
    if (loadNow) load();
}

void Settings::load() {
    const auto bytes = FileContents::read(path, SettingsJson::maxFileBytes);
    if (!bytes && bytes.error() != FileContents::ReadFailure::tooLarge) return;
    if (bytes) {
        if (const auto object = SettingsJson::parseObject(*bytes)) {
            apply(*object);
            return;
        }
    }
    setDamagedFileAside();
}

void Settings::setDamagedFileAside() {
    const std::optional<std::string> copy = moveToFreeCopyName(path);
    std::string message = fileName() + " was damaged and could not be read.";
    if (copy) message += " A copy was saved as " + lastComponent(*copy) + ".";
    loadError = message;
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
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    const auto written = AtomicFile::write(path, SettingsJson::format(dictionary()));
    if (!written) {
        saveError = "Could not save " + fileName() + ": " + written.error().message();
        return false;
    }
    saveError.reset();
    return true;
}

std::string Settings::textSizeName() const {
    return std::string(C::textSizes[static_cast<std::size_t>(std::clamp(textSize, 0, lastTextSize))]);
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
