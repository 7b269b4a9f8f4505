#pragma once

#include "base/Paths.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace vantora {

// The user's choices and the small JSON file that keeps them. Reading is
// lenient, key by key; a file that is not a JSON object at all is moved
// aside (never overwritten) and the user is told through loadError.
class Settings {
public:
    static constexpr double defaultMusicVolume = 0.35;
    static constexpr double defaultSoundVolume = 0.7;
    static constexpr int defaultTextSize = 1;
    static constexpr int defaultSpeechStep = 5;
    static constexpr int lowestSpeechStep = 1;
    static constexpr int highestSpeechStep = 10;

    explicit Settings(std::string path = Paths::settingsFile(), bool loadNow = true);

    double musicVolume = defaultMusicVolume;
    double soundVolume = defaultSoundVolume;
    bool menuSounds = true;
    bool highContrast = false;
    bool highContrastChosen = false;
    int textSize = defaultTextSize;
    std::optional<std::string> speechMode;
    int speechRate = defaultSpeechStep;
    int speechPitch = defaultSpeechStep;
    std::string speechLevel;
    bool braille = true;
    bool fnNoticeGiven = false;
    std::optional<std::string> loadError;
    std::optional<std::string> saveError;
    const std::string path;

    // Reads the file, if there is one, into the fields; never fails outward.
    void load();
    // Sets every stored field from a decoded JSON object, from its key or,
    // when the key is missing or its value unusable, from its default.
    void apply(const nlohmann::json& dictionary);
    // The twelve key/value pairs the file holds.
    nlohmann::json dictionary() const;
    // Writes the file atomically; on failure sets saveError and keeps the
    // values in memory.
    bool save();

    std::string textSizeName() const;

    // A volume as the exact decimal number of its two-decimal rounding, so
    // the file holds 0.57 and never 0.5700000000000001, and 1 rather than 1.0.
    static nlohmann::json twoPlaces(double x);

private:
    std::string fileName() const;
    void setDamagedFileAside();
};

}  // namespace vantora
