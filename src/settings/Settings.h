#pragma once

#include "base/LatestFileWriter.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace vantora {

// The user's choices and the small JSON file that keeps them. Reading is
// lenient, key by key; a file that cannot be read, or is not a JSON object
// at all, is moved aside or else left alone for the whole run (never
// overwritten), and the user is told through loadError. Saving writes on a
// thread of its own; the main thread only hands over the text. Without a
// path (no support folder) the defaults stay and nothing is ever written.
class Settings {
public:
    // What loading found, which decides the launch notice.
    enum class LoadOutcome {
        noFile,       // a first run: defaults, nothing to say
        read,         // the file's values are in force
        movedAside,   // unreadable; a copy is kept, loadError says where
        keptInPlace,  // unreadable and could not be moved; nothing is saved over it
    };

    static constexpr double defaultMusicVolume = 0.35;
    static constexpr double defaultSoundVolume = 0.7;
    static constexpr int defaultTextSize = 1;
    static constexpr int defaultSpeechStep = 5;
    static constexpr int lowestSpeechStep = 1;
    static constexpr int highestSpeechStep = 10;

    explicit Settings(std::string path, bool loadNow = true);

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
    // The launch notice for a file that could not be read.
    std::optional<std::string> loadError;
    const std::string path;

    // Reads the file, if there is one, into the fields; never fails outward.
    void load();
    // Sets every stored field from a decoded JSON object, from its key or,
    // when the key is missing or its value unusable, from its default.
    void apply(const nlohmann::json& dictionary);
    // The twelve key/value pairs the file holds.
    nlohmann::json dictionary() const;
    // Hands the values to the writer, which replaces the file atomically, and
    // returns at once. False when saving is refused because an unreadable
    // file was left in place; the values in memory stay as they are.
    bool save();
    // Waits until the values last saved are written; false when that write
    // failed or saving is refused. Destruction waits the same way.
    bool flush();
    // Why the last save did not reach the file, until a later one does.
    std::optional<std::string> saveError() const;
    LoadOutcome loadOutcome() const { return outcome; }

    std::string textSizeName() const;
    // Whether the program is in high contrast: the user's choice once made,
    // else also when the desktop asks for more contrast.
    bool highContrastWith(bool desktopIncreasesContrast) const;

    // A volume as the exact decimal number of its two-decimal rounding, so
    // the file holds 0.57 and never 0.5700000000000001, and 1 rather than 1.0.
    static nlohmann::json twoPlaces(double x);

private:
    std::string fileName() const;
    void setUnreadableFileAside();

    LoadOutcome outcome = LoadOutcome::noFile;
    bool saveRefused = false;
    LatestFileWriter writer;
};

}  // namespace vantora
