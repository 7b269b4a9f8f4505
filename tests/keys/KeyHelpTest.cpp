#include "keys/KeyHelp.h"

#include "keys/KeyMap.h"

#include <gtest/gtest.h>

namespace vantora {
namespace {

using Mod = KeyChord::Modifier;

const Words& mac = Words::of(Words::Profile::mac);

constexpr std::string_view expectedHelp =
    "In every list: Move through a list, one row at a time: Up Arrow or Down Arrow. "
    "Jump to the first or the last row: Command Up Arrow, Command Down Arrow, Home or End. "
    "Move ten rows at a time: Option Up Arrow, Option Down Arrow, Page Up or Page Down. "
    "Choose the row, as VO Space also does: Return or Enter. "
    "Change a setting: Left Arrow or Right Arrow. "
    "Go back, clearing anything typed first; on the main menu, ask before quitting: Escape or Command Period. "
    "Delete a letter you typed, or go back when nothing is typed: Delete. "
    "Move between the list and the text card: Tab. "
    "Type any letter, digit, space, full stop, hyphen or apostrophe to narrow a list to what matches. "
    "No letter is ever a command. "
    "Commands, every one of them also in the menu bar: Open help and about: Command Slash or F1. "
    "Go back: Command Left Bracket. "
    "Go to the main menu: Command Shift M. "
    "Browse by region: Command 1. "
    "All states and territories: Command 2. "
    "The quiz: Command 3. "
    "Compare two states: Command 4. "
    "Read a random fact: Command Shift F or F6. "
    "Open settings: Command Comma. "
    "Go back to the list and hear what is typed: Command F. "
    "Move to the text card and back, to read the last overview, fact or answer line by line: Command Shift C. "
    "Turn the music down: Option Command Down Arrow or F2. "
    "Turn the music up: Option Command Up Arrow or F3. "
    "Turn the sounds down: Option Command Shift Down Arrow or F4. "
    "Turn the sounds up: Option Command Shift Up Arrow or F5. "
    "Switch between VoiceOver and the Mac voice: Option Command V or F7. "
    "Say the last thing again: Command R or Control R. "
    "Stop the Mac voice: Option Command Period. "
    "Make the text bigger: Command Equals or Command Shift Plus. "
    "Make the text smaller: Command Minus. "
    "Put the text back to medium: Command 0. "
    "Turn high contrast on or off: Option Command C. "
    "Copy what is shown: Command C. "
    "Quit: Command Q, without asking. "
    "With VoiceOver, if the arrows do nothing, Quick Nav is on: press Left Arrow and Right Arrow together to turn it off. "
    "F1 to F7 only reach the app when Use F1, F2, etc. "
    "keys as standard function keys is on in System Settings, Keyboard. "
    "Otherwise hold Fn, or use the Command keys.";

// The same tables spoken for a PC keyboard: no Quick Nav note, and the
// function keys explained without the Mac's settings.
constexpr std::string_view expectedLinuxHelp =
    "In every list: Move through a list, one row at a time: Up Arrow or Down Arrow. "
    "Jump to the first or the last row: Control Up Arrow, Control Down Arrow, Home or End. "
    "Move ten rows at a time: Alt Up Arrow, Alt Down Arrow, Page Up or Page Down. "
    "Choose the row: Enter or Keypad Enter. "
    "Change a setting: Left Arrow or Right Arrow. "
    "Go back, clearing anything typed first; on the main menu, ask before quitting: Escape or Control Period. "
    "Delete a letter you typed, or go back when nothing is typed: Backspace. "
    "Move between the list and the text card: Tab. "
    "Type any letter, digit, space, full stop, hyphen or apostrophe to narrow a list to what matches. "
    "No letter is ever a command. "
    "Commands, every one of them also in the menu bar: "
    "Open help and about: Control Slash or F1. "
    "Go back: Control Left Bracket. "
    "Go to the main menu: Control Shift M. "
    "Browse by region: Control 1. "
    "All states and territories: Control 2. "
    "The quiz: Control 3. "
    "Compare two states: Control 4. "
    "Read a random fact: Control Shift F or F6. "
    "Open settings: Control Comma. "
    "Go back to the list and hear what is typed: Control F. "
    "Move to the text card and back, to read the last overview, fact or answer line by line: Control Shift C. "
    "Turn the music down: Control Alt Down Arrow or F2. "
    "Turn the music up: Control Alt Up Arrow or F3. "
    "Turn the sounds down: Control Alt Shift Down Arrow or F4. "
    "Turn the sounds up: Control Alt Shift Up Arrow or F5. "
    "Switch between Orca and the system voice: Control Alt V or F7. "
    "Say the last thing again: Control R or Super R. "
    "Stop the system voice: Control Alt Period. "
    "Make the text bigger: Control Equals or Control Shift Plus. "
    "Make the text smaller: Control Minus. "
    "Put the text back to medium: Control 0. "
    "Turn high contrast on or off: Control Alt C. "
    "Copy what is shown: Control C. "
    "Quit: Control Q, without asking. "
    "On a laptop whose F1 to F7 keys control brightness and volume, hold Fn with them, or use the Control keys.";

TEST(KeyHelp, TextIsTheParagraphBuiltFromTheTables) { EXPECT_EQ(KeyHelp::text(mac), expectedHelp); }

TEST(KeyHelp, LinuxTextNamesThePcKeyboard) {
    EXPECT_EQ(KeyHelp::text(Words::of(Words::Profile::linuxDesktop)), expectedLinuxHelp);
}

TEST(KeyHelp, NamesEveryBoundChordBySpokenFormInEitherProfile) {
    for (const auto profile : {Words::Profile::mac, Words::Profile::linuxDesktop}) {
        const Words& words = Words::of(profile);
        const std::string text = KeyHelp::text(words);
        for (const auto& [chord, meaning] : KeyMap::allChords(words)) {
            EXPECT_NE(text.find(chord.spoken(words)), std::string::npos)
                << chord.spoken(words) << " for " << meaning << " in " << words.name;
        }
    }
}

TEST(KeyHelp, KeysSpokenJoinsWithCommasAndOrBeforeTheLast) {
    const KeyChord up(KeyChord::up, Mod::command);
    const KeyChord down(KeyChord::down, Mod::command);
    const KeyChord home(KeyChord::home);
    const KeyChord end(KeyChord::end);
    const std::pair<std::vector<KeyChord>, std::string> cases[] = {
        {{}, ""},
        {{home}, "Home"},
        {{home, end}, "Home or End"},
        {{up, down, home}, "Command Up Arrow, Command Down Arrow or Home"},
        {{up, down, home, end}, "Command Up Arrow, Command Down Arrow, Home or End"},
    };
    for (const auto& [keys, spoken] : cases) EXPECT_EQ(KeyHelp::keysSpoken(keys, mac), spoken);
}

}  // namespace
}  // namespace vantora
