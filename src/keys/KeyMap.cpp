#include "keys/KeyMap.h"

#include <algorithm>
#include <array>

namespace vantora::KeyMap {
namespace {

using Mod = KeyChord::Modifier;

KeyChord plain(std::string_view chars) { return KeyChord(chars); }
KeyChord cmd(std::string_view chars) { return KeyChord(chars, Mod::command); }
KeyChord shiftCmd(std::string_view chars) { return KeyChord(chars, Mod::shift | Mod::command); }
KeyChord optCmd(std::string_view chars) { return KeyChord(chars, Mod::option | Mod::command); }
KeyChord shiftOptCmd(std::string_view chars) { return KeyChord(chars, Mod::shift | Mod::option | Mod::command); }
KeyChord opt(std::string_view chars) { return KeyChord(chars, Mod::option); }
KeyChord ctrl(std::string_view chars) { return KeyChord(chars, Mod::control); }
KeyChord fKey(int n) { return KeyChord(KeyChord::f(n)); }

struct ListKeyRow {
    KeyChord chord;
    Key::Kind kind;
};

const std::vector<ListKeyRow>& listKeyTable() {
    static const std::vector<ListKeyRow> table = {
        {plain(KeyChord::up), Key::Kind::up},
        {plain(KeyChord::down), Key::Kind::down},
        {cmd(KeyChord::up), Key::Kind::home},
        {plain(KeyChord::home), Key::Kind::home},
        {cmd(KeyChord::down), Key::Kind::end},
        {plain(KeyChord::end), Key::Kind::end},
        {opt(KeyChord::up), Key::Kind::pageUp},
        {plain(KeyChord::pageUp), Key::Kind::pageUp},
        {opt(KeyChord::down), Key::Kind::pageDown},
        {plain(KeyChord::pageDown), Key::Kind::pageDown},
        {plain(KeyChord::left), Key::Kind::left},
        {plain(KeyChord::right), Key::Kind::right},
        {plain(KeyChord::returnKey), Key::Kind::enter},
        {plain(KeyChord::enter), Key::Kind::enter},
        {plain(KeyChord::escape), Key::Kind::escape},
        {cmd("."), Key::Kind::escape},
        {plain(KeyChord::deleteKey), Key::Kind::backspace},
    };
    return table;
}

bool isMenuKey(const KeyChord& chord) { return (chord.mods & Mod::command) != 0; }

std::optional<KeyChord> firstMenuKey(const Binding& bound) {
    const auto found = std::find_if(bound.keys.begin(), bound.keys.end(), isMenuKey);
    if (found == bound.keys.end()) return std::nullopt;
    return *found;
}

std::vector<Binding> makeBindings(const Words& words) {
    return {
        {Command::help, "Vantora Help", {cmd("/"), fKey(1)}, "Open help and about"},
        {Command::back, "Back", {cmd("[")}, "Go back"},
        {Command::mainMenu, "Main Menu", {shiftCmd("m")}, "Go to the main menu"},
        {Command::browse, "Browse by Region", {cmd("1")}, "Browse by region"},
        {Command::allStates, "All States and Territories", {cmd("2")}, "All states and territories"},
        {Command::quiz, "Quiz", {cmd("3")}, "The quiz"},
        {Command::compare, "Compare Two States", {cmd("4")}, "Compare two states"},
        {Command::randomFact, "Random Fact", {shiftCmd("f"), fKey(6)}, "Read a random fact"},
        {Command::settings, "Settings...", {cmd(",")}, "Open settings"},
        {Command::findFilter, "Filter the List", {cmd("f")}, "Go back to the list and hear what is typed"},
        {Command::readCard, "Read the Card", {shiftCmd("c")},
         "Move to the text card and back, to read the last overview, fact or answer line by line"},
        {Command::musicDown, "Music Down", {optCmd(KeyChord::down), fKey(2)}, "Turn the music down"},
        {Command::musicUp, "Music Up", {optCmd(KeyChord::up), fKey(3)}, "Turn the music up"},
        {Command::soundDown, "Sounds Down", {shiftOptCmd(KeyChord::down), fKey(4)}, "Turn the sounds down"},
        {Command::soundUp, "Sounds Up", {shiftOptCmd(KeyChord::up), fKey(5)}, "Turn the sounds up"},
        {Command::switchVoice, "Switch Voice", {optCmd("v"), fKey(7)},
         "Switch between " + std::string(words.screenReader) + " and " + words.theSystemVoice()},
        {Command::repeatLast, "Say That Again", {cmd("r"), ctrl("r")}, "Say the last thing again"},
        {Command::stopSpeech, "Stop Speaking", {optCmd(".")}, "Stop " + words.theSystemVoice()},
        {Command::biggerText, "Bigger Text", {cmd("="), shiftCmd("+")}, "Make the text bigger"},
        {Command::smallerText, "Smaller Text", {cmd("-")}, "Make the text smaller"},
        {Command::normalText, "Normal Text Size", {cmd("0")}, "Put the text back to medium"},
        {Command::highContrast, "High Contrast", {optCmd("c")}, "Turn high contrast on or off"},
    };
}

std::vector<ListBinding> makeListBindings(const Words& words) {
    return {
        {{plain(KeyChord::up), plain(KeyChord::down)},
         "Move through a list, one row at a time",
         Key::of(Key::Kind::down)},
        {{cmd(KeyChord::up), cmd(KeyChord::down), plain(KeyChord::home), plain(KeyChord::end)},
         "Jump to the first or the last row",
         Key::of(Key::Kind::home)},
        {{opt(KeyChord::up), opt(KeyChord::down), plain(KeyChord::pageUp), plain(KeyChord::pageDown)},
         "Move ten rows at a time",
         Key::of(Key::Kind::pageDown)},
        {{plain(KeyChord::returnKey), plain(KeyChord::enter)}, std::string(words.chooseRow), Key::of(Key::Kind::enter)},
        {{plain(KeyChord::left), plain(KeyChord::right)}, "Change a setting", Key::of(Key::Kind::right)},
        {{plain(KeyChord::escape), cmd(".")},
         "Go back, clearing anything typed first; on the main menu, ask before quitting",
         Key::of(Key::Kind::escape)},
        {{plain(KeyChord::deleteKey)},
         "Delete a letter you typed, or go back when nothing is typed",
         Key::of(Key::Kind::backspace)},
        {{plain(KeyChord::tab)}, "Move between the list and the text card", std::nullopt},
    };
}

// One table of each kind per profile: the keys are the same in every
// profile, only the sentences differ.
template <typename Row>
using PerProfile = std::array<std::vector<Row>, 2>;

std::size_t indexOf(const Words& words) { return words.profile == Words::Profile::mac ? 0 : 1; }

// For the lookups that read only the keys.
const Words& anyProfile() { return Words::of(Words::Profile::mac); }

}  // namespace

const std::vector<Binding>& bindings(const Words& words) {
    static const PerProfile<Binding> tables = {makeBindings(Words::of(Words::Profile::mac)),
                                               makeBindings(Words::of(Words::Profile::linuxDesktop))};
    return tables[indexOf(words)];
}

const std::vector<ListBinding>& listBindings(const Words& words) {
    static const PerProfile<ListBinding> tables = {makeListBindings(Words::of(Words::Profile::mac)),
                                                   makeListBindings(Words::of(Words::Profile::linuxDesktop))};
    return tables[indexOf(words)];
}

const std::vector<UnkeyedCommand>& unkeyed() {
    static const std::vector<UnkeyedCommand> table = {
        {Command::keysHelp, "Keys"},
        {Command::navigationHelp, "How to Get Around"},
        {Command::about, "About Vantora"},
        {Command::checkUpdates, "Check for Updates..."},
        {Command::supportFolder, "Show Support Folder"},
        {Command::menuSounds, "Menu Sounds"},
    };
    return table;
}

std::optional<Binding> binding(Command command, const Words& words) {
    const auto& table = bindings(words);
    const auto found =
        std::find_if(table.begin(), table.end(), [command](const Binding& bound) { return bound.command == command; });
    if (found == table.end()) return std::nullopt;
    return *found;
}

std::optional<KeyChord> menuKey(Command command) {
    const auto bound = binding(command, anyProfile());
    if (!bound) return std::nullopt;
    return firstMenuKey(*bound);
}

std::optional<Command> aliasCommand(const KeyChord& chord) {
    for (const Binding& bound : bindings(anyProfile())) {
        const auto menuChord = firstMenuKey(bound);
        for (const KeyChord& key : bound.keys) {
            if (key == chord && !(menuChord && key == *menuChord)) return bound.command;
        }
    }
    return std::nullopt;
}

std::optional<Key> listKey(const KeyChord& chord) {
    for (const ListKeyRow& row : listKeyTable()) {
        if (row.chord == chord) return Key::of(row.kind);
    }
    return std::nullopt;
}

bool repeats(std::string_view chars) {
    static const std::array<std::string, 10> repeating = {
        std::string(KeyChord::up), std::string(KeyChord::down), std::string(KeyChord::left),
        std::string(KeyChord::right), std::string(KeyChord::pageUp), std::string(KeyChord::pageDown),
        KeyChord::f(2), KeyChord::f(3), KeyChord::f(4), KeyChord::f(5),
    };
    return std::find(repeating.begin(), repeating.end(), chars) != repeating.end();
}

std::vector<std::pair<KeyChord, std::string>> allChords(const Words& words) {
    std::vector<std::pair<KeyChord, std::string>> chords;
    for (const Binding& bound : bindings(words)) {
        for (const KeyChord& key : bound.keys) chords.emplace_back(key, std::string(rawValue(bound.command)));
    }
    for (const ListBinding& row : listBindings(words)) {
        for (const KeyChord& key : row.keys) chords.emplace_back(key, "list: " + row.does);
    }
    return chords;
}

std::vector<std::string> dump(const Words& words) {
    std::vector<std::string> lines;
    for (const auto& [chord, meaning] : allChords(words)) lines.push_back(chord.spoken(words) + "\t" + meaning);
    return lines;
}

}  // namespace vantora::KeyMap
