#pragma once

#include <array>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace vantora {

// The words that depend on the platform the user sits at: the modifier keys
// and the few keys labelled differently, the system voice, the screen reader,
// the system's places, and the few sentences whose wording changes as a
// whole. The `mac` profile speaks of a Mac keyboard, VoiceOver and the Mac
// voice; the `linux` profile, the default, of a PC keyboard, Orca and the
// system voice. Every text that names one of these takes it from here, and
// is handed the profile it speaks with.
struct Words {
    // `linux` alone is a predefined macro in GNU C++.
    enum class Profile { mac, linuxDesktop };

    // A chord's four modifier bits, named as the key tables name them.
    enum class Modifier { shift, control, option, command };
    struct ModifierWord {
        Modifier modifier;
        std::string_view word;
    };

    static constexpr Profile defaultProfile = Profile::linuxDesktop;
    static constexpr std::string_view environmentVariable = "VANTORA_WORDS";

    static const Words& of(Profile profile);
    // The profile the program speaks with: the default until start-up
    // chooses one. Chosen once, before any other thread starts.
    static const Words& current();
    static void choose(Profile profile);
    // "mac" or "linux"; nothing else names a profile.
    static std::optional<Profile> named(std::string_view name);
    // The profile an environment value asks for. No value gives the default;
    // a value that names no profile gives the default and one warning line.
    static Profile fromEnvironment(const char* value, std::ostream& warnings);

    Profile profile;
    std::string_view name;
    // The modifier words in the order they are spoken.
    std::array<ModifierWord, 4> modifierOrder;
    // The keys whose labels differ: the main Return key, the keypad's Enter
    // and the key that deletes backwards.
    std::string_view returnKey;
    std::string_view keypadEnterKey;
    std::string_view backspaceKey;
    std::string_view systemVoice;
    std::string_view screenReader;
    // What the keys help says Return does.
    std::string_view chooseRow;
    // The keys help's note on the screen reader's own arrow keys; empty when
    // there is nothing to say.
    std::string_view quickNavNote;
    // The keys help's last sentence, on reaching the function keys.
    std::string_view functionKeyNote;
    // The function-key launch notice up to its sentence about the menu bar.
    std::string_view functionKeyWarning;
    // Where the support folder lives, as it ends "…in the Vantora folder ___".
    std::string_view supportFolderPlace;
    // The line crash.log gives when the system kept no crash report of the
    // run, pointing to what the system does keep.
    std::string_view noCrashReport;
    // Who must be able to play a custom sound.
    std::string_view soundPlayer;
    // The platform whose update feed this copy reads.
    std::string_view platformName;
    // Why a copy that is not installed cannot replace itself.
    std::string_view notInstalled;
    // The help key as the window's footer shows it.
    std::string_view helpKeyLabel;

    std::string_view modifierWord(Modifier modifier) const;
    // "the Mac voice".
    std::string theSystemVoice() const;
    // The output in use, as the Switch Voice menu item's title ends:
    // "VoiceOver" or "the Mac voice".
    std::string voiceInUse(bool screenReaderMode) const;

    // The notice given once per user when the function keys may need Fn.
    std::string functionKeyLaunchNotice() const;
    // Said when the screen reader starts and takes over the lists, and when
    // it stops with no voice chosen.
    std::string screenReaderStarted() const;
    std::string screenReaderStopped() const;
    // The fixed hints at the foot of the window (three spaces between them).
    std::string footerHint() const;
};

}  // namespace vantora
