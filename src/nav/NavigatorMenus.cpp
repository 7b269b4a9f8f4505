#include "nav/Navigator.h"

#include "base/Identity.h"
#include "data/StateData.h"
#include "keys/KeyHelp.h"
#include "wording/SayEntries.h"
#include "wording/SayNumbers.h"

#include <algorithm>

namespace vantora {

std::shared_ptr<Menu> Navigator::build(Screen target) {
    switch (target) {
        case Screen::main: return mainMenu();
        case Screen::regions: return regionsMenu();
        case Screen::regionStates: {
            const std::vector<Entry> members = region ? data.members(*region) : std::vector<Entry>{};
            std::vector<const Entry*> sorted;
            for (const auto& entry : members) sorted.push_back(&entry);
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const Entry* a, const Entry* b) { return a->name < b->name; });
            return entriesMenu(region.value_or(""), sorted);
        }
        case Screen::allStates:
            region = std::string(allStatesRegion);
            return entriesMenu(std::string(allStatesRegion) + ". Type to narrow the list", data.sortedByNameView());
        case Screen::state: return stateMenu();
        case Screen::cities: return citiesMenu();
        case Screen::facts: return factsMenu();
        case Screen::quizMenu: return quizMenu();
        case Screen::question: return questionMenu();
        case Screen::leaveQuiz: return leaveQuizMenu();
        case Screen::results: return resultsMenu();
        case Screen::compareFirst: return compareFirstMenu();
        case Screen::compareSecond: return compareSecondMenu();
        case Screen::compareResults: return compareResultsMenu();
        case Screen::settings: return settingsMenu();
        case Screen::help: return helpMenu();
        case Screen::quit: return quitMenu();
    }
    return std::make_shared<Menu>("", std::vector<MenuItemPtr>{});
}

MenuItemPtr Navigator::openRow(std::string label, Screen target) {
    return MenuItem::make({.label = std::move(label), .action = [this, target] { enter(target); }});
}

MenuItemPtr Navigator::tellRow(std::string label, std::function<std::string()> text) {
    return MenuItem::make({.label = std::move(label), .action = [this, text = std::move(text)] { tell(text()); }});
}

// Rows keep only the abbreviation and look the entry up when chosen, so
// building a list of every entry copies no entries.
MenuItemPtr Navigator::stateRow(const Entry& entry) {
    const std::string abbreviation = entry.abbreviation;
    return MenuItem::make({.label = entry.name,
                           .data = abbreviation,
                           .action =
                               [this, abbreviation] {
                                   const Entry* chosen = data.lookup(abbreviation);
                                   if (chosen != nullptr) enter(Screen::state, [this, chosen] { state = *chosen; });
                               }});
}

std::shared_ptr<Menu> Navigator::mainMenu() {
    region.reset();
    state.reset();
    return std::make_shared<Menu>(
        std::string(C::appName) + ". Main menu",
        std::vector<MenuItemPtr>{
            openRow("Browse by region", Screen::regions),
            openRow("All states and territories", Screen::allStates),
            openRow("Quiz", Screen::quizMenu),
            openRow("Compare two states", Screen::compareFirst),
            MenuItem::make({.label = "Random fact", .action = [this] { randomFact(); }}),
            openRow("Settings", Screen::settings),
            openRow("Help and about", Screen::help),
            openRow("Quit", Screen::quit),
        });
}

std::string Navigator::regionLabel(const std::string& regionName) const {
    const auto& regions = data.file().browseRegions;
    const auto found = std::find_if(regions.begin(), regions.end(),
                                    [&](const BrowseRegion& candidate) { return candidate.name == regionName; });
    const std::vector<std::string> members = found == regions.end() ? std::vector<std::string>{} : found->members;
    const auto count = static_cast<std::int64_t>(members.size());
    if (regionName == "Territories") return regionName + ", " + std::to_string(count) + " places";
    if (std::find(members.begin(), members.end(), "DC") != members.end()) {
        return regionName + ", " + std::to_string(count - 1) + " states and Washington DC";
    }
    return regionName + ", " + std::to_string(count) + " states";
}

std::shared_ptr<Menu> Navigator::regionsMenu() {
    std::vector<MenuItemPtr> rows;
    for (const auto& browse : data.file().browseRegions) {
        const std::string name = browse.name;
        rows.push_back(MenuItem::make({.label = regionLabel(name),
                                       .data = name,
                                       .action = [this, name] {
                                           enter(Screen::regionStates, [this, name] { region = name; });
                                       }}));
    }
    return std::make_shared<Menu>("Browse by region", std::move(rows));
}

std::shared_ptr<Menu> Navigator::entriesMenu(std::string title, const std::vector<const Entry*>& entries) {
    std::vector<MenuItemPtr> rows;
    rows.reserve(entries.size());
    for (const Entry* entry : entries) rows.push_back(stateRow(*entry));
    return std::make_shared<Menu>(std::move(title), std::move(rows));
}

std::shared_ptr<Menu> Navigator::stateMenu() {
    if (!state) return std::make_shared<Menu>("", std::vector<MenuItemPtr>{});
    const Entry entry = *state;
    return std::make_shared<Menu>(
        entry.name,
        std::vector<MenuItemPtr>{
            tellRow("Overview", [entry] { return Say::overview(entry); }),
            tellRow("Capital: " + entry.capital, [entry] { return Say::capital(entry); }),
            tellRow("Population: " + Say::population(entry.population), [entry] { return Say::populationLine(entry); }),
            openRow("Major cities", Screen::cities),
            tellRow("Industries", [entry] { return Say::industries(entry); }),
            tellRow("Agriculture", [entry] { return Say::agriculture(entry); }),
            tellRow("History", [entry] { return Say::history(entry); }),
            tellRow("Famous for", [entry] { return Say::famous(entry); }),
            tellRow("Geography", [entry] { return Say::geography(entry); }),
            openRow("Interesting facts", Screen::facts),
        });
}

std::shared_ptr<Menu> Navigator::citiesMenu() {
    if (!state) return std::make_shared<Menu>("", std::vector<MenuItemPtr>{});
    const Entry entry = *state;
    std::vector<MenuItemPtr> rows;
    for (const auto& city : Say::cityList(entry)) {
        rows.push_back(MenuItem::make(
            {.label = city, .data = city, .action = [this, city, entry] { tell(Say::city(city, entry)); }}));
    }
    return std::make_shared<Menu>("Major cities in " + entry.name, std::move(rows));
}

std::shared_ptr<Menu> Navigator::factsMenu() {
    if (!state) return std::make_shared<Menu>("", std::vector<MenuItemPtr>{});
    std::vector<MenuItemPtr> rows;
    int number = 1;
    for (const auto& fact : state->facts) {
        rows.push_back(MenuItem::make({.label = "Fact " + std::to_string(number++) + ". " + fact,
                                       .data = fact,
                                       .action = [this, fact] { tell(Say::fact(fact)); }}));
    }
    return std::make_shared<Menu>("Interesting facts about " + state->name, std::move(rows));
}

std::shared_ptr<Menu> Navigator::helpMenu() {
    return std::make_shared<Menu>(
        "Help and about",
        std::vector<MenuItemPtr>{
            MenuItem::make({.label = "Keys", .action = [this] { sayKeys(); }}),
            MenuItem::make({.label = "How to get around", .action = [this] { sayNavigation(); }}),
            MenuItem::make({.label = "About this app", .action = [this] { sayAbout(); }}),
            MenuItem::make({.label = "Check for updates",
                            .action =
                                [this] {
                                    if (const auto current = attached()) current->checkForUpdates();
                                }}),
        });
}

std::shared_ptr<Menu> Navigator::quitMenu() {
    return std::make_shared<Menu>(
        "Quit. Are you sure?",
        std::vector<MenuItemPtr>{
            MenuItem::make({.label = "No, keep exploring", .action = [this] { back(); }}),
            MenuItem::make({.label = "Yes, quit",
                            .action =
                                [this] {
                                    if (const auto current = attached()) current->quitApp();
                                }}),
        });
}

}  // namespace vantora
