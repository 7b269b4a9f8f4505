#include "keys/KeyHelp.h"

#include "keys/KeyMap.h"

namespace vantora::KeyHelp {
namespace {

constexpr std::string_view listIntro = "In every list:";
constexpr std::string_view typingNote =
    "Type any letter, digit, space, full stop, hyphen or apostrophe to narrow a list to what matches. "
    "No letter is ever a command.";
constexpr std::string_view commandsIntro = "Commands, every one of them also in the menu bar:";

std::string sentence(const std::string& does, const std::vector<KeyChord>& keys, const Words& words) {
    return does + ": " + keysSpoken(keys, words) + ".";
}

std::string commandKey(std::string_view chars, const Words& words) {
    return KeyChord(chars, KeyChord::Modifier::command).spoken(words);
}

void append(std::string& paragraph, std::string_view next) {
    if (!next.empty()) paragraph.append(" ").append(next);
}

}  // namespace

std::string keysSpoken(const std::vector<KeyChord>& keys, const Words& words) {
    std::string spoken;
    for (std::size_t index = 0; index < keys.size(); ++index) {
        if (index > 0) spoken += index + 1 == keys.size() ? " or " : ", ";
        spoken += keys[index].spoken(words);
    }
    return spoken;
}

std::string text(const Words& words) {
    std::string paragraph(listIntro);
    for (const KeyMap::ListBinding& row : KeyMap::listBindings(words)) {
        append(paragraph, sentence(row.does, row.keys, words));
    }
    append(paragraph, typingNote);
    append(paragraph, commandsIntro);
    for (const Binding& bound : KeyMap::bindings(words)) append(paragraph, sentence(bound.does, bound.keys, words));
    append(paragraph, "Copy what is shown: " + commandKey("c", words) + ".");
    append(paragraph, "Quit: " + commandKey("q", words) + ", without asking.");
    append(paragraph, words.quickNavNote);
    append(paragraph, words.functionKeyNote);
    return paragraph;
}

}  // namespace vantora::KeyHelp
