#pragma once

#include "base/Words.h"
#include "keys/Binding.h"
#include "keys/Command.h"
#include "keys/KeyChord.h"
#include "keys/Key.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The binding tables and every lookup over them. The keys help, the menu bar
// and the key listing are all generated from these tables, so what the user
// hears always matches the keys that work.
namespace vantora::KeyMap {

// A row of the keys every list understands.
struct ListBinding {
    std::vector<KeyChord> keys;
    std::string does;
    std::optional<Key> action;  // a representative key of the row; none for Tab
};

// A command that has a menu item but no keys.
struct UnkeyedCommand {
    Command command;
    std::string title;
};

// The tables as the profile words them; the keys are the same in every profile.
const std::vector<Binding>& bindings(const Words& words);
const std::vector<UnkeyedCommand>& unkeyed();
const std::vector<ListBinding>& listBindings(const Words& words);

// The first binding for the command; none for the commands without keys.
std::optional<Binding> binding(Command command, const Words& words);

// The first key of the command's binding that carries Command.
std::optional<KeyChord> menuKey(Command command);

// The command of a key that the key monitor runs itself: any bound key that is
// not its binding's menu key (the menu bar already delivers those).
std::optional<Command> aliasCommand(const KeyChord& chord);

// The list key a chord stands for, if any.
std::optional<Key> listKey(const KeyChord& chord);

// Whether holding the key down repeats its action; modifiers play no part.
bool repeats(std::string_view chars);

// Every bound key with the command's raw value, then every list key with
// "list: " and what it does.
std::vector<std::pair<KeyChord, std::string>> allChords(const Words& words);

// allChords() as text: the spoken chord, a tab, the paired text.
std::vector<std::string> dump(const Words& words);

}  // namespace vantora::KeyMap
