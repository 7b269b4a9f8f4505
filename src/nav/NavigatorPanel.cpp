#include "nav/Navigator.h"

#include "base/Identity.h"
#include "data/StateData.h"
#include "wording/SayNumbers.h"
#include "text/Unicode.h"

#include <algorithm>

namespace vantora {
namespace {

// The title up to its first ". ", where the full stop of "U.S." does not count.
std::string titleHead(const std::string& title) {
    std::size_t from = 0;
    for (;;) {
        const std::size_t stop = title.find(". ", from);
        if (stop == std::string::npos) return title;
        if (stop >= 3 && title.compare(stop - 3, 3, "U.S") == 0) {
            from = stop + 2;
            continue;
        }
        return title.substr(0, stop);
    }
}

std::string statehoodYear(const std::string& date) {
    const std::size_t comma = date.rfind(',');
    return Unicode::trim(comma == std::string::npos ? date : date.substr(comma + 1));
}

PanelRow row(std::string label, std::string value) { return {std::move(label), std::move(value), std::nullopt}; }
PanelRow heading(std::string value) { return {std::nullopt, std::move(value), "heading"}; }

std::vector<PanelRow> describe(const Entry& entry) {
    std::vector<PanelRow> rows{
        heading(entry.name),
        row("Region", entry.region),
        row("Capital", entry.capital),
        row("Population", Say::population(entry.population)),
        row("Area", Say::grouped(entry.areaSqMiles) + " sq mi"),
    };
    if (!entry.isTerritory) {
        rows.push_back(row("Statehood", Say::ordinal(entry.statehoodOrder) + " state, " + statehoodYear(entry.statehoodDate)));
    }
    if (!entry.nickname.empty()) rows.push_back(row("Nickname", entry.nickname));
    return rows;
}

}  // namespace

std::string Navigator::screenTitle() const {
    const std::string prefix = std::string(C::appName) + ". ";
    return menu->title.starts_with(prefix) ? menu->title.substr(prefix.size()) : menu->title;
}

std::string Navigator::breadcrumb() const {
    if (screen == Screen::main) return "Main menu";
    std::vector<std::string> parts{"Main"};
    if (region) parts.push_back(*region);
    if (state) parts.push_back(state->name);
    const std::string head = titleHead(menu->title);
    const bool repeated = std::find(parts.begin(), parts.end(), head) != parts.end();
    const bool aboutOpenEntry = state && head.ends_with(state->name);
    if (!head.empty() && !repeated && !aboutOpenEntry) parts.push_back(head);
    std::string joined;
    for (const auto& part : parts) joined += (joined.empty() ? "" : " > ") + part;
    return joined;
}

std::string Navigator::rowMark(const MenuItem& item) const {
    if (!answerMarks.empty()) {
        const auto found = answerMarks.find(item.data.value_or(""));
        return found == answerMarks.end() ? "" : found->second;
    }
    if (screen == Screen::cities && state && item.data == state->capital) return ", capital";
    return "";
}

std::string Navigator::displayLabel(const MenuItem& item) const { return item.label + rowMark(item); }

std::string Navigator::copyText() const {
    if (!shownText.empty()) return shownText;
    if (const MenuItem* row = menu->current()) return displayLabel(*row);
    return "";
}

std::optional<Entry> Navigator::entryToDescribe() const {
    if (state) return state;
    const bool previews = screen == Screen::allStates || screen == Screen::regionStates ||
                          screen == Screen::compareFirst || screen == Screen::compareSecond;
    const MenuItem* row = menu->current();
    if (!previews || row == nullptr || !row->data) return std::nullopt;
    if (const Entry* entry = data.lookup(*row->data)) return *entry;
    return std::nullopt;
}

std::vector<PanelRow> Navigator::panelRows() const {
    if (quiz && screen == Screen::question) {
        const int shown = std::min(quiz->i + 1, quiz->total());
        return {row("Question", std::to_string(shown) + " of " + std::to_string(quiz->total())),
                row("Score so far", std::to_string(quiz->score))};
    }
    if (quiz && screen == Screen::results) {
        return {heading("Quiz complete"), row("Score", std::to_string(quiz->score) + " of " + std::to_string(quiz->total()))};
    }
    if (screen == Screen::settings || screen == Screen::help || screen == Screen::quit || screen == Screen::leaveQuiz) {
        return {};
    }
    if (compareA && compareB && screen == Screen::compareResults) {
        const Entry& a = *compareA;
        const Entry& b = *compareB;
        return {row("Comparing", a.name + " and " + b.name),
                {"More people", (b.population > a.population ? b : a).name, "good"},
                {"More land", (b.areaSqMiles > a.areaSqMiles ? b : a).name, "good"}};
    }
    if (const auto entry = entryToDescribe()) return describe(*entry);
    if (region) {
        for (const auto& browse : data.file().browseRegions) {
            if (browse.name == *region) return {heading(browse.name), row("How many", std::to_string(browse.members.size()))};
        }
    }
    const auto states = static_cast<long>(data.states().size());
    const auto entries = static_cast<long>(data.entries().size());
    return {heading("At a glance"),
            row("States", std::to_string(states)),
            row("Federal district", "1, Washington DC"),
            row("Inhabited territories", std::to_string(entries - states - 1)),
            row("Browsable regions", std::to_string(data.file().browseRegions.size())),
            row("Facts to find", std::to_string(data.facts().size()))};
}

}  // namespace vantora
