// Checks the shipped states.json itself: its layout, and the shape of data that the
// menus, quiz and wording are written for. Read with a plain JSON parser so a fault
// in the data is told apart from a fault in the model that loads it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace vantora {
namespace {

using Json = nlohmann::ordered_json;

Json shippedFile() {
    std::ifstream in(VANTORA_RESOURCE_SOURCE_DIR "/states.json", std::ios::binary);
    EXPECT_TRUE(in.good()) << "states.json is missing from resources";
    return Json::parse(in);
}

enum class Kind { integer, text, boolean, texts, objects };

bool hasKind(const Json& value, Kind kind) {
    switch (kind) {
    case Kind::integer: return value.is_number_integer();
    case Kind::text: return value.is_string();
    case Kind::boolean: return value.is_boolean();
    case Kind::texts:
        return value.is_array() && std::all_of(value.begin(), value.end(), [](const Json& v) { return v.is_string(); });
    case Kind::objects:
        return value.is_array() && std::all_of(value.begin(), value.end(), [](const Json& v) { return v.is_object(); });
    }
    return false;
}

struct Field {
    const char* key;
    Kind kind;
};

void expectExactly(const Json& object, const std::vector<Field>& fields, const std::string& where) {
    ASSERT_TRUE(object.is_object()) << where;
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    std::vector<std::string> expected;
    for (const auto& field : fields) expected.push_back(field.key);
    EXPECT_EQ(keys, expected) << where;
    for (const auto& field : fields) {
        if (object.contains(field.key)) {
            EXPECT_TRUE(hasKind(object.at(field.key), field.kind)) << where << ": " << field.key;
        }
    }
}

std::set<std::string> textSet(const Json& list) {
    std::set<std::string> values;
    for (const auto& v : list) values.insert(v.get<std::string>());
    return values;
}

const Json& entryFor(const Json& file, const std::string& abbreviation) {
    for (const auto& entry : file.at("entries"))
        if (entry.at("abbreviation") == abbreviation) return entry;
    static const Json none;
    ADD_FAILURE() << "no entry " << abbreviation;
    return none;
}

std::set<std::string> abbreviationsWhere(const Json& file, auto keep) {
    std::set<std::string> found;
    for (const auto& entry : file.at("entries"))
        if (keep(entry)) found.insert(entry.at("abbreviation").get<std::string>());
    return found;
}

TEST(StatesFile, TopLevelAndRegionKeysAreExactlyTheLayoutInOrder) {
    const Json file = shippedFile();
    expectExactly(file,
                  {{"schema", Kind::integer},
                   {"source", Kind::text},
                   {"entry_count", Kind::integer},
                   {"fact_count", Kind::integer},
                   {"browse_regions", Kind::objects},
                   {"mainland_regions", Kind::texts},
                   {"needs_the", Kind::texts},
                   {"quiz_length", Kind::integer},
                   {"entries", Kind::objects}},
                  "top level");
    for (const auto& region : file.at("browse_regions"))
        expectExactly(region, {{"name", Kind::text}, {"members", Kind::texts}}, "browse region");
}

TEST(StatesFile, EveryEntryHasEveryKeyInOrderWithItsType) {
    const std::vector<Field> entryFields = {
        {"abbreviation", Kind::text},     {"name", Kind::text},
        {"capital", Kind::text},          {"largest_city", Kind::text},
        {"major_cities", Kind::texts},    {"population", Kind::integer},
        {"area_sq_miles", Kind::integer}, {"statehood_date", Kind::text},
        {"statehood_order", Kind::integer}, {"nickname", Kind::text},
        {"motto", Kind::text},            {"region", Kind::text},
        {"industries", Kind::texts},      {"agriculture", Kind::texts},
        {"facts", Kind::texts},           {"famous_for", Kind::texts},
        {"state_song", Kind::text},       {"bordering_states", Kind::texts},
        {"time_zone", Kind::text},        {"is_territory", Kind::boolean},
        {"browse_region", Kind::text},
    };
    for (const Json file = shippedFile(); const auto& entry : file.at("entries"))
        expectExactly(entry, entryFields, entry.value("abbreviation", std::string("entry without abbreviation")));
}

TEST(StatesFile, CountsMatchWhatTheFileHolds) {
    const Json file = shippedFile();
    const Json& entries = file.at("entries");
    std::size_t facts = 0;
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.at("facts").size(), 4u) << entry.at("abbreviation");
        facts += entry.at("facts").size();
    }
    EXPECT_EQ(entries.size(), 56u);
    EXPECT_EQ(file.at("entry_count"), entries.size());
    EXPECT_EQ(file.at("fact_count"), facts);
    EXPECT_EQ(file.at("fact_count"), 224);
    EXPECT_EQ(file.at("quiz_length"), 10);
}

TEST(StatesFile, SpokenTextsAreNeverBlank) {
    const std::array singleTexts = {"abbreviation", "name", "capital", "largest_city", "statehood_date", "nickname",
                                    "motto", "region", "state_song", "time_zone", "browse_region"};
    const std::array nonEmptyLists = {"major_cities", "industries", "facts", "famous_for"};
    const std::array allLists = {"major_cities", "industries", "agriculture", "facts", "famous_for", "bordering_states"};
    const auto blank = [](const std::string& text) {
        return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
    };
    for (const Json file = shippedFile(); const auto& entry : file.at("entries")) {
        const std::string who = entry.at("abbreviation");
        for (const char* key : singleTexts) EXPECT_FALSE(blank(entry.at(key))) << who << ": " << key;
        for (const char* key : nonEmptyLists) EXPECT_FALSE(entry.at(key).empty()) << who << ": " << key;
        for (const char* key : allLists)
            for (const auto& item : entry.at(key)) EXPECT_FALSE(blank(item)) << who << ": " << key;
    }
}

// "St." is read as "Street" by some voices, so the file writes "Saint" in full.
TEST(StatesFile, SpokenTextsWriteSaintInFull) {
    const auto abbreviatesSaint = [](const std::string& text) {
        for (auto at = text.find("St."); at != std::string::npos; at = text.find("St.", at + 1)) {
            if (at == 0 || std::isalpha(static_cast<unsigned char>(text[at - 1])) == 0) return true;
        }
        return false;
    };
    const std::pair<const char*, bool> checks[] = {
        {"St. Paul", true}, {"Mount St. Helens", true}, {"U.S. Virgin Islands", false}, {"the Lone Star State", false},
    };
    for (const auto& [text, abbreviated] : checks) EXPECT_EQ(abbreviatesSaint(text), abbreviated) << text;
    for (const Json file = shippedFile(); const auto& entry : file.at("entries")) {
        for (const auto& item : entry.items()) {
            const Json& value = item.value();
            std::vector<std::string> texts;
            if (value.is_string()) texts.push_back(value.get<std::string>());
            if (value.is_array())
                for (const auto& element : value) texts.push_back(element.get<std::string>());
            for (const auto& text : texts) EXPECT_FALSE(abbreviatesSaint(text)) << entry.at("abbreviation") << ": " << text;
        }
    }
}

TEST(StatesFile, AbbreviationsAreUniqueAndEachFiledInExactlyOneBrowseRegion) {
    const Json file = shippedFile();
    std::multiset<std::string> abbreviations;
    for (const auto& entry : file.at("entries")) abbreviations.insert(entry.at("abbreviation").get<std::string>());
    EXPECT_EQ(std::set<std::string>(abbreviations.begin(), abbreviations.end()).size(), abbreviations.size());

    std::multiset<std::string> filed;
    for (const auto& region : file.at("browse_regions")) {
        for (const auto& member : region.at("members")) {
            filed.insert(member.get<std::string>());
            EXPECT_EQ(entryFor(file, member).at("browse_region"), region.at("name")) << member;
        }
    }
    EXPECT_EQ(filed, abbreviations);
}

TEST(StatesFile, BrowseRegionsInMenuOrderWithTheirSizes) {
    const Json file = shippedFile();
    const std::vector<std::pair<std::string, std::size_t>> expected = {
        {"Northeast", 12}, {"Southeast", 12}, {"Midwest", 12}, {"Southwest", 4}, {"West", 11}, {"Territories", 5},
    };
    std::vector<std::pair<std::string, std::size_t>> actual;
    for (const auto& region : file.at("browse_regions"))
        actual.emplace_back(region.at("name").get<std::string>(), region.at("members").size());
    EXPECT_EQ(actual, expected);

    const Json& northeast = file.at("browse_regions").front().at("members");
    const auto northeastStates = std::count_if(northeast.begin(), northeast.end(), [&](const Json& member) {
        return !entryFor(file, member).at("is_territory").get<bool>();
    });
    EXPECT_TRUE(textSet(northeast).contains("DC"));
    EXPECT_EQ(northeastStates, 11);
    EXPECT_EQ(textSet(file.at("browse_regions").back().at("members")),
              (std::set<std::string>{"PR", "GU", "VI", "AS", "MP"}));
}

TEST(StatesFile, FiftyStatesAdmittedInOrderOnceEach) {
    const Json file = shippedFile();
    EXPECT_EQ(abbreviationsWhere(file, [](const Json& e) { return e.at("is_territory").get<bool>(); }),
              (std::set<std::string>{"DC", "PR", "GU", "VI", "AS", "MP"}));

    std::vector<int> orders;
    for (const auto& entry : file.at("entries"))
        if (!entry.at("is_territory").get<bool>()) orders.push_back(entry.at("statehood_order"));
    std::sort(orders.begin(), orders.end());
    std::vector<int> oneToFifty(50);
    for (int i = 0; i < 50; ++i) oneToFifty[i] = i + 1;
    EXPECT_EQ(orders, oneToFifty);
}

// "December 29, 1845" -> (1845, 12, 29); nothing when the text is not written that way.
std::optional<std::tuple<int, int, int>> calendarDate(const std::string& text) {
    static const std::array<std::string, 12> months = {"January", "February", "March",     "April",   "May",      "June",
                                                       "July",    "August",   "September", "October", "November", "December"};
    const auto space = text.find(' ');
    const auto comma = text.find(", ");
    if (space == std::string::npos || comma == std::string::npos || comma < space) return std::nullopt;
    const auto month = std::find(months.begin(), months.end(), text.substr(0, space));
    const std::string day = text.substr(space + 1, comma - space - 1);
    const std::string year = text.substr(comma + 2);
    const auto digits = [](const std::string& s) { return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; }); };
    if (month == months.end() || day.empty() || day.size() > 2 || day[0] == '0' || !digits(day) || year.size() != 4 ||
        !digits(year))
        return std::nullopt;
    return std::tuple{std::stoi(year), int(month - months.begin()) + 1, std::stoi(day)};
}

TEST(StatesFile, StatehoodDatesReadAsMonthDayYearAndFollowTheOrder) {
    std::map<int, std::tuple<int, int, int>> admittedOn;  // statehood order -> date
    for (const Json file = shippedFile(); const auto& entry : file.at("entries")) {
        const auto date = calendarDate(entry.at("statehood_date"));
        ASSERT_TRUE(date.has_value()) << entry.at("abbreviation") << ": " << entry.at("statehood_date");
        if (!entry.at("is_territory").get<bool>()) admittedOn[entry.at("statehood_order")] = *date;
    }
    ASSERT_FALSE(admittedOn.empty());
    for (auto it = admittedOn.begin(); std::next(it) != admittedOn.end(); ++it)
        EXPECT_LE(it->second, std::next(it)->second) << "state " << it->first << " admitted after state " << it->first + 1;
}

TEST(StatesFile, MainlandRegionsHoldTheStatesAndTheDistrictOnly) {
    const Json file = shippedFile();
    const std::set<std::string> mainland = textSet(file.at("mainland_regions"));
    EXPECT_EQ(mainland, (std::set<std::string>{"Northeast", "Southeast", "Midwest", "Southwest", "West"}));

    const auto quizzable = abbreviationsWhere(file, [&](const Json& e) { return mainland.contains(e.at("region")); });
    auto statesAndDistrict = abbreviationsWhere(file, [](const Json& e) { return !e.at("is_territory").get<bool>(); });
    statesAndDistrict.insert("DC");
    EXPECT_EQ(quizzable.size(), 51u);
    EXPECT_EQ(quizzable, statesAndDistrict);
    for (const auto& abbreviation : quizzable) {
        const Json& entry = entryFor(file, abbreviation);
        EXPECT_EQ(entry.at("region"), entry.at("browse_region")) << abbreviation;
    }
}

TEST(StatesFile, NeedsTheHoldsTheDistrictAndThePluralTerritories) {
    EXPECT_EQ(textSet(shippedFile().at("needs_the")), (std::set<std::string>{"DC", "MP", "VI"}));
}

TEST(StatesFile, LargestCityIsAMajorCityAndFloridasCapitalIsNot) {
    const Json file = shippedFile();
    for (const auto& entry : file.at("entries"))
        EXPECT_TRUE(textSet(entry.at("major_cities")).contains(entry.at("largest_city"))) << entry.at("abbreviation");
    const Json& florida = entryFor(file, "FL");
    EXPECT_EQ(florida.at("capital"), "Tallahassee");
    EXPECT_FALSE(textSet(florida.at("major_cities")).contains("Tallahassee"));
}

TEST(StatesFile, StatesHaveMottosAndDistinctQuizAnswers) {
    std::multiset<std::string> capitals, nicknames;
    for (const Json file = shippedFile(); const auto& entry : file.at("entries")) {
        if (entry.at("is_territory").get<bool>()) continue;
        std::string motto = entry.at("motto");
        std::transform(motto.begin(), motto.end(), motto.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_FALSE(motto.starts_with("no ")) << entry.at("abbreviation") << ": a state's history names its motto";
        capitals.insert(entry.at("capital").get<std::string>());
        nicknames.insert(entry.at("nickname").get<std::string>());
    }
    EXPECT_EQ(std::set<std::string>(capitals.begin(), capitals.end()).size(), capitals.size());
    EXPECT_EQ(std::set<std::string>(nicknames.begin(), nicknames.end()).size(), nicknames.size());
}

TEST(StatesFile, BordersNameEntriesAndAreMutual) {
    const Json file = shippedFile();
    // Neighbours are written as spoken after "It borders ", so the District keeps its "the".
    const auto named = [](std::string text) { return text.starts_with("the ") ? text.substr(4) : text; };
    std::map<std::string, std::set<std::string>> borders;
    for (const auto& entry : file.at("entries")) {
        auto& neighbours = borders[entry.at("name")];
        for (const auto& neighbour : entry.at("bordering_states")) neighbours.insert(named(neighbour));
    }
    for (const auto& [name, neighbours] : borders) {
        for (const auto& neighbour : neighbours) {
            ASSERT_TRUE(borders.contains(neighbour)) << name << " borders unknown " << neighbour;
            EXPECT_TRUE(borders.at(neighbour).contains(name)) << neighbour << " does not border " << name;
        }
    }
    for (const char* island : {"Hawaii", "Alaska", "Puerto Rico", "Guam", "U.S. Virgin Islands", "American Samoa",
                               "Northern Mariana Islands"})
        EXPECT_TRUE(borders.at(island).empty()) << island;
}

TEST(StatesFile, NamesSortByCodePointAsTheListsExpect) {
    std::vector<std::string> names;
    for (const Json file = shippedFile(); const auto& entry : file.at("entries")) names.push_back(entry.at("name"));
    std::sort(names.begin(), names.end());  // UTF-8 byte order is code point order
    const std::vector<std::pair<std::size_t, std::string>> positions = {
        {10, "District of Columbia"}, {44, "Rhode Island"}, {48, "Texas"}, {49, "U.S. Virgin Islands"}, {56, "Wyoming"},
    };
    ASSERT_EQ(names.size(), 56u);
    for (const auto& [position, name] : positions) EXPECT_EQ(names[position - 1], name) << position;
}

TEST(StatesFile, FiguresUsedInTheProgramsOwnExamples) {
    const Json file = shippedFile();
    struct Case {
        const char* abbreviation;
        const char* key;
        Json expected;
    };
    const Case cases[] = {
        {"CA", "population", 39538223},
        {"TX", "population", 29145505},
        {"TX", "area_sq_miles", 268596},
        {"TX", "statehood_date", "December 29, 1845"},
        {"TX", "statehood_order", 28},
        {"TX", "nickname", "the Lone Star State"},
        {"DC", "population", 689545},
        {"DC", "name", "District of Columbia"},
        {"WY", "population", 576851},
        {"VI", "name", "U.S. Virgin Islands"},
        {"GU", "capital", "Hagåtña"},
    };
    for (const auto& c : cases) EXPECT_EQ(entryFor(file, c.abbreviation).at(c.key), c.expected) << c.abbreviation << " " << c.key;
}

}  // namespace
}  // namespace vantora
