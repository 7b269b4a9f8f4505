#include "nav/Menu.h"

#include "wording/SayNumbers.h"
#include "text/Unicode.h"

#include <algorithm>

namespace vantora {
namespace {

int clampIndex(int index, std::size_t rows) {
    const int last = rows == 0 ? 0 : static_cast<int>(rows) - 1;
    return std::clamp(index, 0, last);
}

// 0: the label begins with the query; 1: a later word does; 2: it is inside.
int rankOf(const std::string& foldedLabel, const std::string& query) {
    if (foldedLabel.starts_with(query)) return 0;
    if (foldedLabel.find(" " + query) != std::string::npos) return 1;
    return 2;
}

std::string wordFor(const std::string& character) {
    if (character == " ") return "space";
    if (character == ".") return "full stop";
    if (character == "-") return "hyphen";
    if (character == "'") return "apostrophe";
    return character;
}

}  // namespace

MenuItem::MenuItem(Fields fields)
    : label(std::move(fields.label)),
      data(std::move(fields.data)),
      action(std::move(fields.action)),
      adjust(std::move(fields.adjust)),
      spoken(std::move(fields.spoken)),
      hint(std::move(fields.hint)) {}

const std::string& MenuItem::foldedLabel() const {
    if (!folded) folded = Unicode::fold(label);
    return *folded;
}

Menu::Menu(std::string title, std::vector<MenuItemPtr> rows, int index)
    : title(std::move(title)), all(std::move(rows)), visible(all), cursor(clampIndex(index, all.size())) {}

MenuItem* Menu::current() const { return visible.empty() ? nullptr : visible[cursor].get(); }

void Menu::setIndex(int row) { cursor = clampIndex(row, visible.size()); }

bool Menu::move(int step) {
    if (visible.empty()) return false;
    const long target = static_cast<long>(cursor) + step;
    if (target < 0 || target >= static_cast<long>(visible.size())) return false;
    cursor = static_cast<int>(target);
    return true;
}

bool Menu::toFirst() {
    if (visible.empty() || cursor == 0) return false;
    cursor = 0;
    return true;
}

bool Menu::toLast() {
    const int last = static_cast<int>(visible.size()) - 1;
    if (visible.empty() || cursor == last) return false;
    cursor = last;
    return true;
}

bool Menu::typeChar(std::string_view character) {
    refilter(filter + std::string(character));
    return true;
}

bool Menu::backspace() {
    if (filter.empty()) return false;
    refilter(Unicode::dropLastGrapheme(filter));
    return true;
}

bool Menu::clearFilter() {
    if (filter.empty()) return false;
    refilter("");
    return true;
}

void Menu::reapply(std::string_view text) {
    if (!text.empty()) refilter(std::string(text));
}

void Menu::refilter(std::string text) {
    const MenuItemPtr remembered = visible.empty() ? nullptr : visible[cursor];
    filter = std::move(text);
    const std::string query = fold(Unicode::trim(filter));
    if (query.empty()) {
        visible = all;
    } else {
        std::vector<std::pair<int, MenuItemPtr>> ranked;
        for (const auto& row : all) {
            if (row->foldedLabel().find(query) != std::string::npos) {
                ranked.emplace_back(rankOf(row->foldedLabel(), query), row);
            }
        }
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        visible.clear();
        for (auto& [rank, row] : ranked) visible.push_back(std::move(row));
    }
    cursor = 0;
    const auto found = std::find(visible.begin(), visible.end(), remembered);
    if (remembered && found != visible.end()) cursor = static_cast<int>(found - visible.begin());
}

std::string Menu::fold(std::string_view text) { return Unicode::fold(text); }

bool Menu::isFilterCharacter(std::string_view character) {
    if (character == " " || character == "." || character == "-" || character == "'") return true;
    return Unicode::isAlphanumeric(character);
}

std::string Menu::announceItem() const {
    const MenuItem* row = current();
    if (row == nullptr) return filter.empty() ? "Nothing here." : "No matches for " + filter + ".";
    std::string said = row->speech();
    if (row->hint && (!wantsHint || wantsHint(*row->hint))) said = Say::fact(said) + " " + *row->hint;
    return Say::fact(said) + " " + std::to_string(cursor + 1) + " of " + std::to_string(visible.size()) + ".";
}

std::string Menu::announceMenu() const { return Say::fact(title) + " " + announceItem(); }

std::string Menu::spelledFilter() const {
    std::string result;
    for (const auto& character : Unicode::graphemes(Unicode::upper(filter))) {
        if (!result.empty()) result += ' ';
        result += wordFor(character);
    }
    return result;
}

std::string Menu::announceFilter() const {
    if (filter.empty()) return "Filter cleared. " + announceItem();
    if (visible.empty()) return spelledFilter() + ". No matches.";
    return spelledFilter() + ". " + announceItem();
}

}  // namespace vantora
