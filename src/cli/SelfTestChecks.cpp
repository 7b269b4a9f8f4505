#include "cli/SelfTestChecks.h"

#include "base/AtomicFile.h"
#include "base/Paths.h"
#include "base/Words.h"
#include "cli/NavigatorWalk.h"
#include "keys/KeyHelp.h"
#include "keys/KeyMap.h"
#include "settings/Settings.h"
#include "settings/SpeechLevels.h"
#include "sound/Sounds.h"
#include "sound/plugin/DecoderPlugin.h"
#include "sound/plugin/PluginDecoder.h"
#include "update/Crypto.h"
#include "update/TrustedKeys.h"
#include "update/io/BundleSignature.h"
#include "update/io/InstalledCopy.h"
#include "wording/SayCompare.h"
#include "wording/SayEntries.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

namespace vantora::SelfTest {
namespace {

namespace fs = std::filesystem;

Outcome failed(std::string detail) { return {false, std::move(detail)}; }
Outcome passed(std::string detail) { return {true, std::move(detail)}; }

// Sentences the delivered entries file gives, word for word.
struct Example {
    const char* first;
    const char* second;  // empty: a sentence about the first alone
    std::string (*sentence)(const Entry&, const Entry&);
    const char* expected;
};

const Example examples[] = {
    {"FL", "", [](const Entry& e, const Entry&) { return Say::city("Tallahassee", e); },
     "Tallahassee is the capital of Florida."},
    {"DC", "VI", [](const Entry& a, const Entry& b) { return Say::compareStatehood(a, b); },
     "The District of Columbia and the U.S. Virgin Islands are not states, so there is no order of statehood to "
     "compare."},
};

bool write(const std::string& path, std::string_view bytes) { return AtomicFile::write(path, bytes).has_value(); }

std::optional<std::string> samplesProblem(const std::string& scratch) {
    const std::string bundle = Paths::join(scratch, "sample/Vantora.app");
    std::error_code error;
    fs::create_directories(Paths::join(bundle, "sounds"), error);
    if (error || !write(Paths::join(bundle, AppUpdate::programName), "program") ||
        !write(Paths::join(bundle, "sounds/edge.m4a"), "sound")) {
        return "could not make a sample bundle in the scratch folder";
    }
    AppUpdate::ensureSodium();
    std::string seed(crypto_sign_SEEDBYTES, '\0');
    randombytes_buf(seed.data(), seed.size());
    const std::vector<std::string> throwaway{AppUpdate::publicKeyB64ForSeed(seed)};
    const bool signedNow = AppUpdate::BundleSignature::sign(bundle, seed);
    sodium_memzero(seed.data(), seed.size());
    if (!signedNow) return "could not sign a sample bundle";
    if (!AppUpdate::BundleSignature::verify(bundle, throwaway)) return "a sample bundle signed here does not verify";
    if (AppUpdate::BundleSignature::verify(bundle, AppUpdate::trustedKeysB64())) {
        return "the built-in keys accept a sample signed with another key";
    }
    if (!write(Paths::join(bundle, "sounds/edge.m4a"), "tampered")) return "could not alter the sample bundle";
    if (AppUpdate::BundleSignature::verify(bundle, throwaway)) return "a sample bundle tampered with still verifies";
    return std::nullopt;
}

std::optional<std::string> commandProblem(Command command, const Words& words, const std::string& help) {
    const std::string name(rawValue(command));
    const auto bound = KeyMap::binding(command, words);
    const auto unkeyed = std::ranges::count_if(KeyMap::unkeyed(), [&](const auto& u) { return u.command == command; });
    if (bound.has_value() == (unkeyed == 1) || unkeyed > 1) return name + " does not have exactly one menu title";
    if (!bound) return std::nullopt;
    if (bound->title.empty()) return name + " has an empty menu title";
    if (!KeyMap::menuKey(command)) return name + " has no menu key";
    if (help.find(bound->does) == std::string::npos || help.find(KeyHelp::keysSpoken(bound->keys, words)) == std::string::npos) {
        return "the keys help does not name the keys of " + name;
    }
    return std::nullopt;
}

std::vector<std::string> titles(const Words& words) {
    std::vector<std::string> all;
    for (const auto& bound : KeyMap::bindings(words)) all.push_back(bound.title);
    for (const auto& unkeyed : KeyMap::unkeyed()) all.push_back(unkeyed.title);
    return all;
}

std::optional<std::string> bundledFile(std::string_view name) {
    for (const auto extension : Sounds::bundledExtensions) {
        const std::string path = Paths::join(Paths::bundledSounds(), std::string(name) + "." + std::string(extension));
        std::error_code error;
        if (fs::is_regular_file(path, error)) return path;
    }
    return std::nullopt;
}

}  // namespace

Outcome entriesFile(const LoadedEntries& entries) {
    if (!entries) return failed(entries.error().description);
    const StateData& data = *entries;
    if (static_cast<std::int64_t>(data.entries().size()) != data.file().entryCount) {
        return failed("it holds " + std::to_string(data.entries().size()) + " entries but says " +
                      std::to_string(data.file().entryCount));
    }
    for (const Example& example : examples) {
        const Entry* first = data[example.first];
        const Entry* second = example.second[0] == '\0' ? first : data[example.second];
        if (first == nullptr || second == nullptr) return failed(std::string("it has no entry ") + example.first);
        const std::string said = example.sentence(*first, *second);
        if (said != example.expected) return failed("it says \"" + said + "\" where \"" + example.expected + "\" was expected");
    }
    return passed(std::to_string(data.entries().size()) + " entries, sentences as expected");
}

Outcome navigatorWalk(const LoadedEntries& entries, const std::string& scratch) {
    if (!entries) return failed("no entries to walk through");
    if (const auto problem = walkEveryScreen(*entries, Paths::join(scratch, "walk-settings.json"))) return failed(*problem);
    return passed("every screen reached and spoken");
}

Outcome settingsFile(const std::string& scratch) {
    const std::string path = Paths::join(scratch, "settings.json");
    Settings written(path, false);
    written.musicVolume = 0.57;
    written.soundVolume = 0.2;
    written.menuSounds = false;
    written.highContrast = written.highContrastChosen = true;
    written.textSize = Settings::defaultTextSize + 1;
    written.speechRate = Settings::highestSpeechStep;
    written.speechPitch = Settings::lowestSpeechStep;
    written.speechLevel = C::speechEssential;
    written.braille = false;
    written.fnNoticeGiven = true;
    if (!written.save() || !written.flush()) return failed("could not be written: " + written.saveError().value_or(path));
    const Settings read(path);
    if (read.loadOutcome() != Settings::LoadOutcome::read) return failed("could not be read back");
    if (read.dictionary() != written.dictionary()) return failed("read back other values than were written");
    return passed("written and read back");
}

Outcome keyTables() {
    const Words& words = Words::current();
    const std::string help = KeyHelp::text(words);
    for (const Command command : allCommands()) {
        if (const auto problem = commandProblem(command, words, help)) return failed(*problem);
    }
    auto all = titles(words);
    std::ranges::sort(all);
    if (const auto twice = std::ranges::adjacent_find(all); twice != all.end()) return failed("two menu items are called " + *twice);
    std::set<std::string> chords;
    for (const auto& bound : KeyMap::bindings(words)) {
        for (const auto& key : bound.keys) {
            if (!chords.insert(key.spoken(words)).second) return failed(key.spoken(words) + " is bound twice");
        }
    }
    return passed(std::to_string(commandCount) + " commands, each with a menu item and keys help");
}

// Each shipped sound decodes as the program decodes it: by the light decoder,
// and by FFmpeg's only where that one refuses it.
Outcome shippedSounds() {
    const std::string ownLibrary = PluginDecoder::besideProgram(DecoderPlugin::ownSoundsFileName);
    const std::string anyLibrary = PluginDecoder::besideProgram(DecoderPlugin::anyFormatFileName);
    std::error_code error;
    for (const auto& library : {ownLibrary, anyLibrary}) {
        if (!fs::is_regular_file(library, error)) return failed("there is no sound decoder " + library);
    }
    PluginDecoder ownDecoder(ownLibrary);
    PluginDecoder anyDecoder(anyLibrary);
    std::vector<std::string_view> needed{Sounds::music};
    for (const auto& effect : Sounds::effects) needed.push_back(effect.file);
    for (const auto name : needed) {
        if (!bundledFile(name)) return failed("there is no sound file " + std::string(name));
    }
    std::vector<fs::path> files;
    for (fs::directory_iterator walk(Paths::bundledSounds(), error), end; !error && walk != end; walk.increment(error)) {
        files.push_back(walk->path());
    }
    if (error) return failed("the sounds folder cannot be read");
    std::ranges::sort(files);
    for (const auto& file : files) {
        if (!ownDecoder.decode(file.string(), Sounds::format) && !anyDecoder.decode(file.string(), Sounds::format)) {
            return failed(file.filename().string() + " does not decode");
        }
    }
    return passed(std::to_string(files.size()) + " sounds decode");
}

Outcome updateSignatures(const std::string& scratch) {
    const auto keys = AppUpdate::trustedKeysB64();
    for (std::size_t index = 0; index < keys.size(); ++index) {
        const auto bytes = AppUpdate::decodeBase64(keys[index]);
        if (!bytes || !AppUpdate::isValidPublicKey(*bytes)) {
            return failed("built-in key " + std::to_string(index + 1) + " is not an Ed25519 public key");
        }
    }
    if (const auto problem = samplesProblem(scratch)) return failed(*problem);
    return passed(std::to_string(keys.size()) + " built-in keys; a sample verifies and a tampered one is refused");
}

Outcome bundleListing() {
    const std::string bundle = AppUpdate::bundlePath();
    std::error_code error;
    if (!fs::exists(Paths::join(bundle, AppUpdate::BundleSignature::file), error)) {
        return passed("none in " + bundle + ", so not a signed release");
    }
    if (!AppUpdate::BundleSignature::verify(bundle, AppUpdate::trustedKeysB64())) {
        return failed("the signed listing of " + bundle + " does not match it, or no built-in key signed it");
    }
    return passed("the signed listing of " + bundle + " matches it");
}

}  // namespace vantora::SelfTest
