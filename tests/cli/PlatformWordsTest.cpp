#include "base/Words.h"
#include "keys/KeyChord.h"
#include "keys/KeyHelp.h"
#include "keys/KeyMap.h"
#include "nav/Navigator.h"
#include "shell/CrashLog.h"
#include "sound/Sounds.h"
#include "update/Messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Every text whose words depend on the platform, in both profiles: the Mac
// words exactly as before, and what a Linux user hears or reads instead.
namespace vantora {
namespace {

using Mod = KeyChord::Modifier;

const Words& mac = Words::of(Words::Profile::mac);
const Words& pc = Words::of(Words::Profile::linuxDesktop);

struct Text {
    const char* what;
    std::function<std::string(const Words&)> say;
    std::string macText;
    std::string linuxText;
};

std::string spoken(std::string_view chars, ModifierFlags mods, const Words& words) {
    return KeyChord(chars, mods).spoken(words);
}

std::string does(Command command, const Words& words) { return KeyMap::binding(command, words)->does; }

std::string listDoes(std::string_view chars, const Words& words) {
    for (const KeyMap::ListBinding& row : KeyMap::listBindings(words)) {
        if (row.keys.front() == KeyChord(chars)) return row.does;
    }
    return "";
}

const std::vector<Text>& texts() {
    static const std::vector<Text> table = {
        {"modifier words and order",
         [](const Words& w) { return spoken(KeyChord::up, Mod::shift | Mod::option | Mod::command, w); },
         "Option Command Shift Up Arrow", "Control Alt Shift Up Arrow"},
        {"the Control bit", [](const Words& w) { return spoken("r", Mod::control, w); }, "Control R", "Super R"},
        {"all four modifiers", [](const Words& w) { return spoken("x", Mod::mask, w); },
         "Control Option Command Shift X", "Control Alt Shift Super X"},
        {"Return", [](const Words& w) { return KeyChord::name(KeyChord::returnKey, w); }, "Return", "Enter"},
        {"keypad Enter", [](const Words& w) { return KeyChord::name(KeyChord::enter, w); }, "Enter", "Keypad Enter"},
        {"backspace", [](const Words& w) { return KeyChord::name(KeyChord::deleteKey, w); }, "Delete", "Backspace"},
        {"key listing line", [](const Words& w) { return KeyMap::dump(w).front(); }, "Command Slash\thelp",
         "Control Slash\thelp"},
        {"switch voice", [](const Words& w) { return does(Command::switchVoice, w); },
         "Switch between VoiceOver and the Mac voice", "Switch between Orca and the system voice"},
        {"stop speech", [](const Words& w) { return does(Command::stopSpeech, w); }, "Stop the Mac voice",
         "Stop the system voice"},
        {"choose the row", [](const Words& w) { return listDoes(KeyChord::returnKey, w); },
         "Choose the row, as VO Space also does", "Choose the row"},
        {"Quick Nav note", [](const Words& w) { return std::string(w.quickNavNote); },
         "With VoiceOver, if the arrows do nothing, Quick Nav is on: press Left Arrow and Right Arrow together to "
         "turn it off.",
         ""},
        {"function keys in the keys help", [](const Words& w) { return std::string(w.functionKeyNote); },
         "F1 to F7 only reach the app when Use F1, F2, etc. keys as standard function keys is on in System "
         "Settings, Keyboard. Otherwise hold Fn, or use the Command keys.",
         "On a laptop whose F1 to F7 keys control brightness and volume, hold Fn with them, or use the Control "
         "keys."},
        {"copy in the keys help",
         [](const Words& w) {
             const std::string help = KeyHelp::text(w);
             const auto start = help.find("Copy what is shown: ");
             return help.substr(start, help.find('.', start) + 1 - start);
         },
         "Copy what is shown: Command C.", "Copy what is shown: Control C."},
        {"function-key launch notice", [](const Words& w) { return w.functionKeyLaunchNotice(); },
         "The function keys on this Mac are set to brightness and volume, so F1 to F7 need Fn held. Every one of "
         "them is also in the menu bar with a Command key.",
         "If F1 to F7 control brightness and volume on this computer, hold Fn with them. Every one of them is also "
         "in the menu bar with a Control key."},
        {"screen reader started", [](const Words& w) { return w.screenReaderStarted(); },
         "VoiceOver is on. Vantora will leave the lists to VoiceOver.",
         "Orca is on. Vantora will leave the lists to Orca."},
        {"screen reader stopped", [](const Words& w) { return w.screenReaderStopped(); },
         "VoiceOver is off. Vantora will speak with the Mac voice.",
         "Orca is off. Vantora will speak with the system voice."},
        {"voice in use, screen reader", [](const Words& w) { return w.voiceInUse(true); }, "VoiceOver", "Orca"},
        {"voice in use, system", [](const Words& w) { return w.voiceInUse(false); }, "the Mac voice",
         "the system voice"},
        {"screen-reader voice row", [](const Words& w) { return Navigator::voiceLabel("screen_reader", w); },
         "VoiceOver", "Orca"},
        {"system voice row", [](const Words& w) { return Navigator::voiceLabel("system", w); }, "Mac voice",
         "system voice"},
        {"screen-reader voice chosen", [](const Words& w) { return Navigator::voiceDescription("screen_reader", w); },
         "VoiceOver. Speaks through VoiceOver, in the voice you already know. VoiceOver reads the lists, and the app "
         "adds only what VoiceOver cannot know.",
         "Orca. Speaks through Orca, in the voice you already know. Orca reads the lists, and the app adds only what "
         "Orca cannot know."},
        {"system voice chosen", [](const Words& w) { return Navigator::voiceDescription("system", w); },
         "Mac voice. The built in Mac voice reads everything. Choose this if you do not use VoiceOver.",
         "System voice. The built in system voice reads everything. Choose this if you do not use Orca."},
        {"crash notice", [](const Words& w) { return CrashLog::notice(w); },
         "Vantora closed unexpectedly last time. The details are in crash dot log, in the Vantora folder in "
         "Application Support. Help, Show Support Folder opens it.",
         "Vantora closed unexpectedly last time. The details are in crash dot log, in the Vantora folder of your "
         "local share folder. Help, Show Support Folder opens it."},
        {"crash log without a system report", [](const Words& w) { return std::string(w.noCrashReport); },
         "macOS wrote no crash report for it.",
         "No system crash report was gathered for it; the system journal, shown by journalctl, may say more."},
        {"custom sounds notice", [](const Words& w) { return Sounds::customSoundsNotice(w, "edge.wav"); },
         "A sound in your custom sounds folder could not be loaded: edge.wav. Sounds need to be a kind the Mac can "
         "play, such as WAV, M4A or Ogg Vorbis.",
         "A sound in your custom sounds folder could not be loaded: edge.wav. Sounds need to be a kind Vantora can "
         "play, such as WAV, M4A or Ogg Vorbis."},
        {"feed not published", [](const Words& w) { return AppUpdate::Text::feedNotPublished(w, "2.1.0"); },
         "The Mac update feed has not been published yet, so there is nothing to check against. You have version "
         "2.1.0.",
         "The Linux update feed has not been published yet, so there is nothing to check against. You have version "
         "2.1.0."},
        {"not an installed copy",
         [](const Words& w) { return AppUpdate::Text::notInstalledCopy(w, "2.2.0", "vantora.app"); },
         "This copy is not in the Applications folder, so it cannot replace itself. Download version 2.2.0 from "
         "vantora.app instead.",
         "This copy is not installed in an applications folder, so it cannot replace itself. Download version 2.2.0 "
         "from vantora.app instead."},
        {"footer hint", [](const Words& w) { return w.footerHint(); },
         "Up/Down move   Return select   Type to filter   Esc back   Command / help",
         "Up/Down move   Enter select   Type to filter   Esc back   Ctrl+/ help"},
    };
    return table;
}

TEST(PlatformWords, EveryTextThatDiffersInBothProfiles) {
    for (const Text& text : texts()) {
        EXPECT_EQ(text.say(mac), text.macText) << text.what;
        EXPECT_EQ(text.say(pc), text.linuxText) << text.what;
    }
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Where a word of the Mac's stands in the text as a word of its own
// ("Commands, every one of them" names no key).
bool containsWord(const std::string& text, std::string_view word) {
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool startsWord = at == 0 || !isLetter(text[at - 1]);
        const auto after = at + word.size();
        const bool endsWord = after == text.size() || !isLetter(text[after]);
        if (startsWord && endsWord) return true;
    }
    return false;
}

std::vector<std::string> everyLinuxText() {
    std::vector<std::string> all = {KeyHelp::text(pc)};
    for (const Text& text : texts()) all.push_back(text.say(pc));
    for (const std::string& line : KeyMap::dump(pc)) all.push_back(line);
    for (const std::string_view field :
         {pc.returnKey, pc.keypadEnterKey, pc.backspaceKey, pc.systemVoice, pc.screenReader, pc.chooseRow,
          pc.quickNavNote, pc.functionKeyNote, pc.functionKeyWarning, pc.supportFolderPlace, pc.noCrashReport,
          pc.soundPlayer, pc.platformName, pc.notInstalled, pc.helpKeyLabel}) {
        all.emplace_back(field);
    }
    for (const auto& modifier : pc.modifierOrder) all.emplace_back(modifier.word);
    return all;
}

TEST(PlatformWords, NoLinuxTextSpeaksOfTheMac) {
    for (const std::string& text : everyLinuxText()) {
        for (const std::string_view macWord : {"Mac", "macOS", "VoiceOver", "Command", "Option", "Quick Nav"}) {
            EXPECT_FALSE(containsWord(text, macWord)) << macWord << " in: " << text;
        }
    }
}

TEST(PlatformWords, TheWordCheckFindsWordsNotParts) {
    EXPECT_TRUE(containsWord("Option Command V", "Command"));
    EXPECT_TRUE(containsWord("the Mac voice", "Mac"));
    EXPECT_TRUE(containsWord("Command", "Command"));
    EXPECT_FALSE(containsWord("Commands, every one", "Command"));
    EXPECT_FALSE(containsWord("Macintosh", "Mac"));
}

}  // namespace
}  // namespace vantora
