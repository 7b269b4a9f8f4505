#include "keys/KeyMap.h"

#include "support/KeyChordPrinter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <unordered_set>

namespace vantora {
namespace {

using Mod = KeyChord::Modifier;

KeyChord cmd(std::string_view chars) { return KeyChord(chars, Mod::command); }
KeyChord fKey(int n) { return KeyChord(KeyChord::f(n)); }

const Words& mac = Words::of(Words::Profile::mac);

TEST(KeyMapTables, NoChordDoesTwoThings) {
    std::unordered_set<KeyChord> seen;
    for (const auto& [chord, meaning] : KeyMap::allChords(mac)) {
        EXPECT_TRUE(seen.insert(chord).second) << chord.spoken(mac) << " is bound twice, again to " << meaning;
    }
}

TEST(KeyMapTables, LeaveVoiceOverAndHelpSearchKeysAlone) {
    for (const auto& [chord, meaning] : KeyMap::allChords(mac)) {
        const bool controlOption = (chord.mods & Mod::control) != 0 && (chord.mods & Mod::option) != 0;
        EXPECT_FALSE(controlOption) << chord.spoken(mac) << " holds the VoiceOver keys";
        EXPECT_NE(chord.chars, "?") << meaning;
        EXPECT_FALSE(chord.chars == "/" && (chord.mods & Mod::shift) != 0) << meaning;
        EXPECT_EQ(chord.mods & ~Mod::mask, 0u) << chord.spoken(mac);
    }
}

TEST(KeyMapTables, EveryBindingHasACommandKeyForItsMenuItem) {
    for (const Binding& bound : KeyMap::bindings(mac)) {
        const auto menu = KeyMap::menuKey(bound.command);
        ASSERT_TRUE(menu.has_value()) << bound.title << " has no Command key for its menu item";
        EXPECT_NE(menu->mods & Mod::command, 0u);
    }
}

TEST(KeyMapTables, EveryCommandIsEitherBoundOrUnkeyedOnce) {
    std::multiset<Command> listed;
    for (const Binding& bound : KeyMap::bindings(mac)) listed.insert(bound.command);
    for (const KeyMap::UnkeyedCommand& item : KeyMap::unkeyed()) listed.insert(item.command);
    for (const Command command : allCommands()) EXPECT_EQ(listed.count(command), 1u) << rawValue(command);
}

TEST(KeyMapTables, EveryProfileBindsTheSameKeysToTheSameCommands) {
    const Words& pc = Words::of(Words::Profile::linuxDesktop);
    const auto& macBindings = KeyMap::bindings(mac);
    const auto& pcBindings = KeyMap::bindings(pc);
    ASSERT_EQ(macBindings.size(), pcBindings.size());
    for (std::size_t row = 0; row < macBindings.size(); ++row) {
        EXPECT_EQ(macBindings[row].command, pcBindings[row].command) << row;
        EXPECT_EQ(macBindings[row].title, pcBindings[row].title) << row;
        EXPECT_EQ(macBindings[row].keys, pcBindings[row].keys) << macBindings[row].title;
    }
    const auto& macList = KeyMap::listBindings(mac);
    const auto& pcList = KeyMap::listBindings(pc);
    ASSERT_EQ(macList.size(), pcList.size());
    for (std::size_t row = 0; row < macList.size(); ++row) {
        EXPECT_EQ(macList[row].keys, pcList[row].keys) << macList[row].does;
        EXPECT_EQ(macList[row].action, pcList[row].action) << macList[row].does;
    }
}

TEST(KeyMapTables, TitlesUseThreeFullStopsNotAnEllipsis) {
    for (const Binding& bound : KeyMap::bindings(mac)) EXPECT_EQ(bound.title.find("\u2026"), std::string::npos);
    for (const auto& item : KeyMap::unkeyed()) EXPECT_EQ(item.title.find("\u2026"), std::string::npos);
    EXPECT_EQ(KeyMap::binding(Command::settings, mac)->title, "Settings...");
}

TEST(KeyMap, MenuKeyIsTheFirstChordWithCommand) {
    const std::pair<Command, KeyChord> cases[] = {
        {Command::repeatLast, cmd("r")},
        {Command::mainMenu, KeyChord("m", Mod::shift | Mod::command)},
        {Command::switchVoice, KeyChord("v", Mod::option | Mod::command)},
        {Command::help, cmd("/")},
        {Command::musicUp, KeyChord(KeyChord::up, Mod::option | Mod::command)},
        {Command::soundUp, KeyChord(KeyChord::up, Mod::shift | Mod::option | Mod::command)},
        {Command::biggerText, cmd("=")},
    };
    for (const auto& [command, chord] : cases) EXPECT_EQ(KeyMap::menuKey(command), chord) << rawValue(command);
    EXPECT_EQ(KeyMap::binding(Command::help, mac)->keys.back(), fKey(1));
}

TEST(KeyMap, UnkeyedCommandsHaveNoBindingAndNoMenuKey) {
    for (const Command command : {Command::keysHelp, Command::about, Command::menuSounds}) {
        EXPECT_EQ(KeyMap::binding(command, mac), std::nullopt) << rawValue(command);
        EXPECT_EQ(KeyMap::menuKey(command), std::nullopt) << rawValue(command);
    }
}

TEST(KeyMap, AliasesAreTheBoundKeysTheMenuBarDoesNotDeliver) {
    const std::pair<KeyChord, std::optional<Command>> cases[] = {
        {fKey(1), Command::help},
        {fKey(2), Command::musicDown},
        {fKey(3), Command::musicUp},
        {fKey(4), Command::soundDown},
        {fKey(5), Command::soundUp},
        {fKey(6), Command::randomFact},
        {fKey(7), Command::switchVoice},
        {KeyChord("r", Mod::control), Command::repeatLast},
        {KeyChord("+", Mod::shift | Mod::command), Command::biggerText},
        {cmd("/"), std::nullopt},
        {cmd("r"), std::nullopt},
        {KeyChord(KeyChord::f(1), Mod::shift), std::nullopt},
        {fKey(8), std::nullopt},
        {KeyChord("r"), std::nullopt},
        {KeyChord(KeyChord::up), std::nullopt},
    };
    for (const auto& [chord, command] : cases) EXPECT_EQ(KeyMap::aliasCommand(chord), command) << chord.spoken(mac);
}

TEST(KeyMap, ListKeysMapChordsToTheNavigatorsKeys) {
    const std::pair<KeyChord, std::optional<Key::Kind>> cases[] = {
        {KeyChord(KeyChord::up), Key::Kind::up},
        {KeyChord(KeyChord::down), Key::Kind::down},
        {cmd(KeyChord::up), Key::Kind::home},
        {KeyChord(KeyChord::home), Key::Kind::home},
        {cmd(KeyChord::down), Key::Kind::end},
        {KeyChord(KeyChord::end), Key::Kind::end},
        {KeyChord(KeyChord::up, Mod::option), Key::Kind::pageUp},
        {KeyChord(KeyChord::pageUp), Key::Kind::pageUp},
        {KeyChord(KeyChord::down, Mod::option), Key::Kind::pageDown},
        {KeyChord(KeyChord::pageDown), Key::Kind::pageDown},
        {KeyChord(KeyChord::left), Key::Kind::left},
        {KeyChord(KeyChord::right), Key::Kind::right},
        {KeyChord(KeyChord::returnKey), Key::Kind::enter},
        {KeyChord(KeyChord::enter), Key::Kind::enter},
        {KeyChord(KeyChord::escape), Key::Kind::escape},
        {cmd("."), Key::Kind::escape},
        {KeyChord(KeyChord::deleteKey), Key::Kind::backspace},
        {KeyChord(KeyChord::deleteKey, Mod::option), std::nullopt},
        {KeyChord(KeyChord::escape, Mod::shift), std::nullopt},
        {KeyChord("a", Mod::option), std::nullopt},
        {KeyChord("a", Mod::control), std::nullopt},
        {KeyChord("a"), std::nullopt},
        {KeyChord(KeyChord::tab), std::nullopt},
        {KeyChord(KeyChord::up, Mod::option | Mod::command), std::nullopt},
        {KeyChord(KeyChord::up, Mod::shift), std::nullopt},
    };
    for (const auto& [chord, kind] : cases) {
        const std::optional<Key> expected = kind ? std::optional(Key::of(*kind)) : std::nullopt;
        EXPECT_EQ(KeyMap::listKey(chord), expected) << chord.spoken(mac);
    }
}

TEST(KeyMap, EveryListBindingChordButTabIsAListKeyAndItsActionIsOneOfThem) {
    for (const KeyMap::ListBinding& row : KeyMap::listBindings(mac)) {
        std::vector<Key> keys;
        for (const KeyChord& chord : row.keys) {
            const auto key = KeyMap::listKey(chord);
            if (chord == KeyChord(KeyChord::tab)) {
                EXPECT_EQ(key, std::nullopt);
                continue;
            }
            ASSERT_TRUE(key.has_value()) << chord.spoken(mac);
            keys.push_back(*key);
        }
        if (row.action) EXPECT_NE(std::find(keys.begin(), keys.end(), *row.action), keys.end()) << row.does;
        else EXPECT_TRUE(keys.empty()) << row.does;
    }
}

TEST(KeyMap, MovementAndVolumeKeysRepeat) {
    const std::pair<std::string, bool> cases[] = {
        {std::string(KeyChord::down), true},    {std::string(KeyChord::up), true},
        {std::string(KeyChord::left), true},    {std::string(KeyChord::pageDown), true},
        {KeyChord::f(2), true},                 {KeyChord::f(3), true},
        {KeyChord::f(5), true},                 {std::string(KeyChord::returnKey), false},
        {std::string(KeyChord::escape), false}, {std::string(KeyChord::home), false},
        {KeyChord::f(1), false},                {KeyChord::f(6), false},
        {KeyChord::f(7), false},                {"r", false},
    };
    for (const auto& [chars, repeat] : cases) EXPECT_EQ(KeyMap::repeats(chars), repeat) << KeyChord::name(chars, mac);
}

TEST(KeyMap, ShiftCommandMFromAnEventIsTheMainMenuKey) {
    const KeyChord chord = KeyChord::fromEvent("M", Mod::shift | Mod::command);
    EXPECT_EQ(chord, KeyMap::menuKey(Command::mainMenu));
}

TEST(KeyMap, DumpListsBindingsBeforeListKeys) {
    const auto lines = KeyMap::dump(mac);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Command Slash\thelp");
    EXPECT_EQ(lines[1], "F1\thelp");
    const std::string firstListLine = "Up Arrow\tlist: Move through a list, one row at a time";
    const auto listStart = std::find(lines.begin(), lines.end(), firstListLine);
    ASSERT_NE(listStart, lines.end());
    EXPECT_EQ(lines.back(), "Tab\tlist: Move between the list and the text card");
    for (auto line = lines.begin(); line != listStart; ++line) EXPECT_EQ(line->find("list: "), std::string::npos);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Option Command Shift Up Arrow\tsoundUp"), lines.end());
}

}  // namespace
}  // namespace vantora
