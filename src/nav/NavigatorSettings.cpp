#include "nav/Navigator.h"

#include "settings/SpeechLevels.h"
#include "settings/Settings.h"
#include "text/Unicode.h"

#include <algorithm>
#include <cmath>

namespace vantora {
namespace {

const char* const changeHint = "Left and right to change.";
const char* const switchHint = "Enter to change.";

std::string spokenValue(std::string value) {
    std::string result;
    for (const char c : value) {
        if (c == '%') {
            result += " percent";
        } else {
            result += c;
        }
    }
    return result;
}

std::string labelKey(const std::string& label) { return label.substr(0, label.find(':')); }

std::string onOff(bool on) { return on ? "on" : "off"; }

int levelIndex(const std::string& level) {
    const auto found = std::find(C::speechLevels.begin(), C::speechLevels.end(), level);
    return found == C::speechLevels.end() ? 0 : static_cast<int>(found - C::speechLevels.begin());
}

std::string wholePercent(double value) { return std::to_string(static_cast<long>(std::lround(value * 100))); }

double volumeStep(double volume, int step) {
    return std::round(std::clamp(volume + 0.1 * step, 0.0, 1.0) * 100.0) / 100.0;
}

}  // namespace

const std::array<std::string_view, 10> Navigator::rateNames = {
    "Very Slow", "Slow", "Slower", "Slightly Slow", "Normal", "Slightly Fast", "Faster", "Fast", "Very Fast", "Maximum",
};
const std::array<std::string_view, 10> Navigator::pitchNames = {
    "Very Low", "Low", "Lower", "Slightly Low", "Normal", "Slightly High", "Higher", "High", "Very High", "Maximum",
};

std::string Navigator::percent(double value) { return std::to_string(static_cast<long>(std::lround(value * 100))) + "%"; }

std::string Navigator::voiceLabel(const std::string& voice, const Words& words) {
    return std::string(voice == "screen_reader" ? words.screenReader : words.systemVoice);
}

std::string Navigator::voiceDescription(const std::string& voice, const Words& words) {
    const std::string reader(words.screenReader);
    if (voice == "screen_reader") {
        return reader + ". Speaks through " + reader + ", in the voice you already know. " + reader +
               " reads the lists, and the app adds only what " + reader + " cannot know.";
    }
    return Unicode::upperFirst(std::string(words.systemVoice)) + ". The built in " + std::string(words.systemVoice) +
           " reads everything. Choose this if you do not use " + reader + ".";
}

bool Navigator::effectiveHighContrast() const {
    return settings.highContrastWith(systemIncreaseContrast);
}

std::shared_ptr<Menu> Navigator::settingsMenu() {
    auto valueRow = [](std::string name, std::string value, std::function<void()> action,
                       std::function<void(int)> adjust) {
        return MenuItem::make({.label = name + ": " + value,
                               .action = std::move(action),
                               .adjust = std::move(adjust),
                               .spoken = name + ", " + spokenValue(value),
                               .hint = changeHint});
    };
    auto switchRow = [](std::string name, bool on, std::function<void()> toggle) {
        return MenuItem::make({.label = name + ": " + onOff(on),
                               .action = toggle,
                               .adjust = [toggle](int) { toggle(); },
                               .spoken = name + ", " + onOff(on),
                               .hint = switchHint});
    };
    const auto current = attached();
    std::vector<MenuItemPtr> rows;
    if (current && !current->availableVoices().empty()) {
        rows.push_back(valueRow("Voice", voiceLabel(current->currentVoice(), words), [this] { adjustVoice(1); },
                                [this](int step) { adjustVoice(step); }));
    }
    if (!current || !current->voiceOverMode()) {
        const int rate = std::clamp(settings.speechRate, 1, 10);
        const int pitch = std::clamp(settings.speechPitch, 1, 10);
        rows.push_back(valueRow("Speech rate", std::string(rateNames[rate - 1]), nullptr,
                                [this](int step) { adjustRate(step); }));
        rows.push_back(valueRow("Speech pitch", std::string(pitchNames[pitch - 1]), nullptr,
                                [this](int step) { adjustPitch(step); }));
    }
    rows.push_back(valueRow("Spoken feedback", std::string(C::speechShortLabels[levelIndex(settings.speechLevel)]),
                            nullptr, [this](int step) { adjustLevel(step); }));
    rows.push_back(valueRow("Music volume", percent(settings.musicVolume), nullptr,
                            [this](int step) { adjustMusic(step); }));
    rows.push_back(valueRow("Sound volume", percent(settings.soundVolume), nullptr,
                            [this](int step) { adjustSound(step); }));
    rows.push_back(switchRow("Menu sounds", settings.menuSounds, [this] { toggleMenuSounds(); }));
    rows.push_back(switchRow("High contrast", effectiveHighContrast(), [this] { toggleHighContrast(); }));
    rows.push_back(valueRow("Text size", settings.textSizeName(), nullptr,
                            [this](int step) { adjustTextSize(step); }));
    return std::make_shared<Menu>("Settings. Changes save as you make them", std::move(rows));
}

// Rebuilds the settings list after a change, keeping the typed filter and
// putting the cursor back on the row with the same setting name.
void Navigator::reinstallSettings(const std::string& key, std::optional<int> fallbackIndex) {
    const std::string filter = menu->filterText();
    install(settingsMenu());
    menu->reapply(filter);
    const auto& rows = menu->items();
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&key](const MenuItemPtr& row) { return labelKey(row->label) == key; });
    menu->setIndex(found != rows.end() ? static_cast<int>(found - rows.begin()) : fallbackIndex.value_or(0));
}

bool Navigator::rebuildSettings(const std::string& name, const std::string& value) {
    if (screen != Screen::settings) return false;
    const MenuItem* row = menu->current();
    const std::string key = row != nullptr ? labelKey(row->label) : name;
    const int index = menu->index();
    const std::size_t count = menu->items().size();
    reinstallSettings(key, index);
    if (const auto current = attached()) {
        if (menu->items().size() == count) {
            current->rowsRelabelled();
        } else {
            current->rowsDidChange();
        }
    }
    say(key == name ? spokenValue(value) : name + ", " + spokenValue(value));
    return true;
}

void Navigator::settingEdge(const std::string& text) {
    sound("edge");
    say(text);
}

void Navigator::saveSettings() { settings.save(); }

void Navigator::adjustMusic(int step) {
    const double volume = volumeStep(settings.musicVolume, step);
    if (volume == settings.musicVolume) {
        settingEdge("Music volume is already at " + spokenValue(percent(volume)) + ".");
        return;
    }
    settings.musicVolume = volume;
    saveSettings();
    if (const auto current = attached()) current->volumesDidChange();
    if (!rebuildSettings("Music volume", percent(volume))) say("Music " + wholePercent(volume) + " percent");
}

void Navigator::adjustSound(int step) {
    const double volume = volumeStep(settings.soundVolume, step);
    if (volume == settings.soundVolume) {
        settingEdge("Sound volume is already at " + spokenValue(percent(volume)) + ".");
        return;
    }
    settings.soundVolume = volume;
    saveSettings();
    if (const auto current = attached()) current->volumesDidChange();
    sound("move");
    if (!rebuildSettings("Sound volume", percent(volume))) say("Sound " + wholePercent(volume) + " percent");
}

void Navigator::adjustRate(int step) {
    const int rate = std::clamp(settings.speechRate + step, 1, 10);
    if (rate == settings.speechRate) {
        settingEdge("Speech rate is already at " + std::string(rateNames[rate - 1]) + ".");
        return;
    }
    settings.speechRate = rate;
    saveSettings();
    rebuildSettings("Speech rate", std::string(rateNames[rate - 1]));
}

void Navigator::adjustPitch(int step) {
    const int pitch = std::clamp(settings.speechPitch + step, 1, 10);
    if (pitch == settings.speechPitch) {
        settingEdge("Speech pitch is already at " + std::string(pitchNames[pitch - 1]) + ".");
        return;
    }
    settings.speechPitch = pitch;
    saveSettings();
    rebuildSettings("Speech pitch", std::string(pitchNames[pitch - 1]));
}

void Navigator::adjustLevel(int step) {
    const int last = static_cast<int>(C::speechLevels.size()) - 1;
    const int from = levelIndex(settings.speechLevel);
    const int to = std::clamp(from + step, 0, last);
    if (to == from && std::string(C::speechLevels[from]) == settings.speechLevel) {
        settingEdge("Spoken feedback is already at " + std::string(C::speechShortLabels[to]) + ".");
        return;
    }
    setLevel(std::string(C::speechLevels[to]));
}

void Navigator::setLevel(const std::string& level) {
    const auto found = std::find(C::speechLevels.begin(), C::speechLevels.end(), level);
    if (found == C::speechLevels.end()) return;
    settings.speechLevel = level;
    saveSettings();
    if (screen == Screen::settings) {
        const MenuItem* row = menu->current();
        reinstallSettings(row != nullptr ? labelKey(row->label) : std::string(), 0);
        if (const auto current = attached()) current->rowsRelabelled();
    }
    say("Spoken feedback: " + std::string(C::speechLabels[found - C::speechLevels.begin()]) + ".",
        Line::Channel::answer);
}

void Navigator::adjustTextSize(int step) {
    const int last = static_cast<int>(C::textSizes.size()) - 1;
    const int size = std::clamp(settings.textSize + step, 0, last);
    if (size == settings.textSize) {
        const std::string name(C::textSizes[size]);
        settingEdge(step < 0 ? name + " is the smallest." : name + " is the largest.");
        return;
    }
    settings.textSize = size;
    saveSettings();
    if (const auto current = attached()) current->appearanceDidChange();
    if (!rebuildSettings("Text size", settings.textSizeName())) say("Text size, " + settings.textSizeName());
}

void Navigator::resetTextSize() {
    if (settings.textSize == 1) {
        settingEdge("Text size is already Medium.");
        return;
    }
    settings.textSize = 1;
    saveSettings();
    if (const auto current = attached()) current->appearanceDidChange();
    if (!rebuildSettings("Text size", settings.textSizeName())) say("Text size, " + settings.textSizeName());
}

void Navigator::toggleMenuSounds() {
    settings.menuSounds = !settings.menuSounds;
    saveSettings();
    if (!rebuildSettings("Menu sounds", onOff(settings.menuSounds))) say("Menu sounds, " + onOff(settings.menuSounds));
}

void Navigator::toggleHighContrast() {
    settings.highContrast = !effectiveHighContrast();
    settings.highContrastChosen = true;
    saveSettings();
    if (const auto current = attached()) current->appearanceDidChange();
    if (!rebuildSettings("High contrast", onOff(settings.highContrast))) {
        say("High contrast, " + onOff(settings.highContrast));
    }
}

void Navigator::adjustVoice(int step) {
    const auto current = attached();
    if (!current) return;
    const std::vector<std::string> voices = current->availableVoices();
    if (voices.empty()) {
        sound("edge");
        return;
    }
    if (voices.size() == 1) {
        say(voices.front() == "screen_reader" ? "Only " + std::string(words.screenReader) + " is available."
                                              : "Only " + words.theSystemVoice() + " is available.",
            Line::Channel::answer);
        return;
    }
    const auto found = std::find(voices.begin(), voices.end(), current->currentVoice());
    const long from = found == voices.end() ? 0 : found - voices.begin();
    const long count = static_cast<long>(voices.size());
    const std::string chosen = voices[static_cast<std::size_t>(((from + step) % count + count) % count)];
    current->setVoice(chosen);
    settings.speechMode = chosen;
    saveSettings();
    if (screen == Screen::settings) {
        const MenuItem* row = menu->current();
        reinstallSettings(row != nullptr ? labelKey(row->label) : std::string(), 0);
        current->rowsDidChange();
    }
    lastSpoken = voiceDescription(chosen, words);
    current->speak(Line{.text = lastSpoken, .channel = Line::Channel::answer, .afterReload = true});
}

void Navigator::voicesChanged() {
    if (screen != Screen::settings) return;
    const MenuItem* row = menu->current();
    reinstallSettings(row != nullptr ? labelKey(row->label) : std::string(), 0);
    if (const auto current = attached()) current->rowsDidChange();
}

}  // namespace vantora
