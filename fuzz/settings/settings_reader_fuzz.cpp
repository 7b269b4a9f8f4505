// Feeds arbitrary bytes to the settings reader. Whatever it accepts must give
// values in their ranges, and writing those values and reading them back
// must give the same file again.
#include "settings/Settings.h"
#include "settings/SettingsJson.h"

#include "settings/SpeechLevels.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using vantora::Settings;

bool inRange(const Settings& settings) {
    const auto& levels = vantora::C::speechLevels;
    return settings.musicVolume >= 0 && settings.musicVolume <= 1 && settings.soundVolume >= 0 &&
           settings.soundVolume <= 1 && settings.textSize >= 0 &&
           settings.textSize < static_cast<int>(vantora::C::textSizes.size()) && settings.speechRate >= 1 &&
           settings.speechRate <= 10 && settings.speechPitch >= 1 && settings.speechPitch <= 10 &&
           std::ranges::find(levels, settings.speechLevel) != levels.end() &&
           (!settings.speechMode || *settings.speechMode == "system" || *settings.speechMode == "screen_reader");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto object = vantora::SettingsJson::parseObject(bytes);
    if (!object) return 0;
    Settings first("/nonexistent/settings.json", false);
    first.apply(*object);
    if (!inRange(first)) std::abort();

    const std::string text = vantora::SettingsJson::format(first.dictionary());
    const auto reread = vantora::SettingsJson::parseObject(text);
    if (!reread) std::abort();
    Settings second("/nonexistent/settings.json", false);
    second.apply(*reread);
    if (vantora::SettingsJson::format(second.dictionary()) != text) std::abort();
    return 0;
}
