#include "base/Words.h"

#include "base/Identity.h"

#include <atomic>
#include <ostream>

namespace vantora {
namespace {

using Mod = Words::Modifier;

constexpr Words macWords{
    .profile = Words::Profile::mac,
    .name = "mac",
    .modifierOrder = {{{Mod::control, "Control"}, {Mod::option, "Option"}, {Mod::command, "Command"},
                       {Mod::shift, "Shift"}}},
    .returnKey = "Return",
    .keypadEnterKey = "Enter",
    .backspaceKey = "Delete",
    .systemVoice = "Mac voice",
    .screenReader = "VoiceOver",
    .chooseRow = "Choose the row, as VO Space also does",
    .quickNavNote = "With VoiceOver, if the arrows do nothing, Quick Nav is on: "
                    "press Left Arrow and Right Arrow together to turn it off.",
    .functionKeyNote = "F1 to F7 only reach the app when Use F1, F2, etc. keys as standard function keys is on in "
                       "System Settings, Keyboard. Otherwise hold Fn, or use the Command keys.",
    .functionKeyWarning = "The function keys on this Mac are set to brightness and volume, so F1 to F7 need Fn held.",
    .supportFolderPlace = "in Application Support",
    .noCrashReport = "macOS wrote no crash report for it.",
    .soundPlayer = "the Mac",
    .platformName = "Mac",
    .notInstalled = "This copy is not in the Applications folder, so it cannot replace itself.",
    .helpKeyLabel = "Command /",
};

// Qt gives a PC keyboard's Ctrl where the Mac has Command, Alt for Option and
// Super (Meta) for Control.
constexpr Words linuxWords{
    .profile = Words::Profile::linuxDesktop,
    .name = "linux",
    .modifierOrder = {{{Mod::command, "Control"}, {Mod::option, "Alt"}, {Mod::shift, "Shift"},
                       {Mod::control, "Super"}}},
    .returnKey = "Enter",
    .keypadEnterKey = "Keypad Enter",
    .backspaceKey = "Backspace",
    .systemVoice = "system voice",
    .screenReader = "Orca",
    .chooseRow = "Choose the row",
    .quickNavNote = "",
    .functionKeyNote = "On a laptop whose F1 to F7 keys control brightness and volume, hold Fn with them, "
                       "or use the Control keys.",
    .functionKeyWarning = "If F1 to F7 control brightness and volume on this computer, hold Fn with them.",
    .supportFolderPlace = "of your local share folder",
    // Debian installs no core-dump collector unless asked (systemd-coredump is
    // optional), but the journal always runs, and may hold what the kernel
    // and the desktop session logged as the run ended.
    .noCrashReport = "No system crash report was gathered for it; the system journal, shown by journalctl, may say "
                     "more.",
    .soundPlayer = C::appName,
    .platformName = "Linux",
    .notInstalled = "This copy is not installed in an applications folder, so it cannot replace itself.",
    .helpKeyLabel = "Ctrl+/",
};

std::atomic<const Words*> chosen{nullptr};

}  // namespace

const Words& Words::of(Profile profile) { return profile == Profile::mac ? macWords : linuxWords; }

const Words& Words::current() {
    const Words* words = chosen.load(std::memory_order_acquire);
    return words != nullptr ? *words : of(defaultProfile);
}

void Words::choose(Profile profile) { chosen.store(&of(profile), std::memory_order_release); }

std::optional<Words::Profile> Words::named(std::string_view name) {
    for (const Profile profile : {Profile::mac, Profile::linuxDesktop}) {
        if (of(profile).name == name) return profile;
    }
    return std::nullopt;
}

// The value is not repeated in the warning: it is whatever the environment
// held, of any length.
Words::Profile Words::fromEnvironment(const char* value, std::ostream& warnings) {
    if (value == nullptr) return defaultProfile;
    if (const auto profile = named(value)) return *profile;
    warnings << C::appName << ": " << environmentVariable << " is neither mac nor linux, so it is ignored; using "
             << of(defaultProfile).name << ".\n";
    return defaultProfile;
}

std::string_view Words::modifierWord(Modifier modifier) const {
    for (const ModifierWord& entry : modifierOrder) {
        if (entry.modifier == modifier) return entry.word;
    }
    return {};
}

std::string Words::theSystemVoice() const { return "the " + std::string(systemVoice); }

std::string Words::voiceInUse(bool screenReaderMode) const {
    return screenReaderMode ? std::string(screenReader) : theSystemVoice();
}

std::string Words::functionKeyLaunchNotice() const {
    return std::string(functionKeyWarning) + " Every one of them is also in the menu bar with a " +
           std::string(modifierWord(Modifier::command)) + " key.";
}

std::string Words::screenReaderStarted() const {
    return std::string(screenReader) + " is on. " + std::string(C::appName) + " will leave the lists to " +
           std::string(screenReader) + ".";
}

std::string Words::screenReaderStopped() const {
    return std::string(screenReader) + " is off. " + std::string(C::appName) + " will speak with " + theSystemVoice() +
           ".";
}

std::string Words::footerHint() const {
    return "Up/Down move   " + std::string(returnKey) + " select   Type to filter   Esc back   " +
           std::string(helpKeyLabel) + " help";
}

}  // namespace vantora
