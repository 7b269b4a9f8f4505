#include "wording/SayEntries.h"

#include "base/Identity.h"
#include "support/EntryFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantora {
namespace {

namespace Fixture = testing::EntryFixture;

Entry florida() {
    Entry entry = Fixture::state("FL", "Florida");
    entry.capital = "Tallahassee";
    entry.largestCity = "Jacksonville";
    entry.majorCities = {"Jacksonville", "Miami", "Tampa"};
    entry.population = 21538187;
    entry.areaSqMiles = 65758;
    entry.statehoodDate = "March 3, 1845";
    entry.statehoodOrder = 27;
    entry.nickname = "the Sunshine State";
    entry.motto = "In God We Trust";
    entry.region = "Southeast";
    entry.industries = {"tourism", "aerospace", "agriculture"};
    entry.agriculture = {"citrus", "sugarcane"};
    entry.famousFor = {"beaches", "theme parks"};
    entry.borderingStates = {"Alabama", "Georgia"};
    return entry;
}

// A capital that is also the largest city, and a motto that starts with the
// letters "no" but not with the word.
Entry arizona() {
    Entry entry = Fixture::state("AZ", "Arizona");
    entry.capital = "Phoenix";
    entry.largestCity = "Phoenix";
    entry.majorCities = {"Phoenix", "Tucson"};
    entry.population = 579000;
    entry.statehoodOrder = 48;
    entry.statehoodDate = "February 14, 1912";
    entry.nickname = "the Grand Canyon State";
    entry.motto = "Nostalgia";
    return entry;
}

Entry district() {
    Entry entry = Fixture::territory("DC", "District of Columbia");
    entry.capital = "Washington";
    entry.largestCity = "Washington";
    entry.majorCities = {"Washington"};
    entry.population = 689545;
    entry.areaSqMiles = 68;
    entry.region = "Northeast";
    entry.motto = "Justitia Omnibus";
    entry.agriculture = {};
    return entry;
}

Entry virginIslands() {
    Entry entry = Fixture::territory("VI", "U.S. Virgin Islands");
    entry.capital = "Charlotte Amalie";
    entry.largestCity = "Charlotte Amalie";
    entry.majorCities = {"Charlotte Amalie", "Christiansted"};
    entry.population = 87146;
    entry.areaSqMiles = 134;
    entry.statehoodDate = "March 31, 1917";
    entry.region = "Caribbean";
    entry.motto = "No official motto";
    return entry;
}

Entry guam() {
    Entry entry = Fixture::territory("GU", "Guam");
    entry.capital = "Hagåtña";
    entry.largestCity = "Dededo";
    entry.majorCities = {"Dededo", "Tamuning"};
    entry.population = 153836;
    entry.areaSqMiles = 210;
    entry.statehoodDate = "April 11, 1899";
    entry.motto = "";
    return entry;
}

// Restores the built-in "the" set when a test that replaces it ends.
class NeedsTheGuard {
public:
    NeedsTheGuard() : saved_(Say::needsThe()) {}
    ~NeedsTheGuard() { Say::setNeedsThe(saved_); }

private:
    std::vector<std::string> saved_;
};

struct SentenceCase {
    std::string label;
    std::string actual;
    std::string expected;
};

void expectAll(const std::vector<SentenceCase>& cases) {
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.label;
}

TEST(SayEntries, OverviewForStatesTerritoriesAndTheDistrict) {
    expectAll({
        {"state", Say::overview(florida()),
         "Florida, the Sunshine State, became the 27th state on March 3, 1845. The capital is Tallahassee, and the "
         "largest city is Jacksonville. The population is about 21.5 million, across 65,758 square miles. The motto "
         "is In God We Trust. It is famous for beaches and theme parks."},
        {"capital is the largest city", Say::overview(arizona()),
         "Arizona, the Grand Canyon State, became the 48th state on February 14, 1912. The capital, Phoenix, is also "
         "the largest city. The population is about 579 thousand, across 10,000 square miles. The motto is Nostalgia. "
         "It is famous for Tests."},
        {"district", Say::overview(district()),
         std::string(Say::dcOpening) +
             " The capital, Washington, is also the largest city. The population is about 690 thousand, across 68 "
             "square miles. The motto is Justitia Omnibus. It is famous for Tests."},
        {"territory taking the", Say::overview(virginIslands()),
         "The U.S. Virgin Islands is a United States territory in the Caribbean. It became a territory on March 31, "
         "1917. The capital, Charlotte Amalie, is also the largest city. The population is about 87 thousand, across "
         "134 square miles. It is famous for Tests."},
        {"territory without the, empty motto", Say::overview(guam()),
         "Guam is a United States territory in the Pacific. It became a territory on April 11, 1899. The capital "
         "is Hagåtña, and the largest city is Dededo. The population is about 154 thousand, across 210 square miles. "
         "It is famous for Tests."},
    });
}

TEST(SayEntries, CapitalAndLargestCityCompareUnderCanonicalEquivalence) {
    Entry entry = guam();
    entry.capital = "Hag\xC3\xA5t\xC3\xB1" "a";
    entry.largestCity = "Haga\xCC\x8Atn\xCC\x83" "a";
    EXPECT_NE(Say::overview(entry).find("The capital, Hag\xC3\xA5t\xC3\xB1" "a, is also the largest city."),
              std::string::npos);
    EXPECT_EQ(Say::city(entry.largestCity, entry),
              "Haga\xCC\x8Atn\xCC\x83" "a is both the capital and the largest city of Guam.");
}

TEST(SayEntries, MottoIsLeftOutWhenEmptyOrStartingWithTheWordNo) {
    const struct {
        const char* motto;
        bool spoken;
    } cases[] = {
        {"", false},           {"No motto", false},   {"NO MOTTO", false}, {"nO official motto", false},
        {"no ", false},        {"Nostalgia", true},   {"No", true},        {"Nothing ventured", true},
        {"North to the Future", true}, {" no motto", true}, {"Eureka", true},
    };
    for (const auto& c : cases) {
        Entry entry = florida();
        entry.motto = c.motto;
        EXPECT_EQ(Say::hasMotto(entry), c.spoken) << c.motto;
        const bool inOverview = Say::overview(entry).find(" The motto is ") != std::string::npos;
        EXPECT_EQ(inOverview, c.spoken) << c.motto;
    }
}

TEST(SayEntries, SingleSentencesForAStateTheDistrictAndATerritory) {
    Entry noBorders = florida();
    noBorders.borderingStates = {};
    Entry onlyBlankFarming = florida();
    onlyBlankFarming.agriculture = {"", ""};
    expectAll({
        {"capital", Say::capital(florida()), "The capital of Florida is Tallahassee."},
        {"capital of the district", Say::capital(district()), "The capital of the District of Columbia is Washington."},
        {"population", Say::populationLine(florida()),
         "Florida has a population of about 21.5 million, across 65,758 square miles."},
        {"population of the district", Say::populationLine(district()),
         "The District of Columbia has a population of about 690 thousand, across 68 square miles."},
        {"industries", Say::industries(virginIslands()), "Major industries in the U.S. Virgin Islands: Testing and Building."},
        {"agriculture", Say::agriculture(florida()), "Agriculture in Florida: citrus and sugarcane."},
        {"no agriculture", Say::agriculture(district()), "The District of Columbia has little farming of its own."},
        {"blank agriculture", Say::agriculture(onlyBlankFarming), "Agriculture in Florida: nothing recorded."},
        {"state history", Say::history(florida()),
         "Florida became the 27th state on March 3, 1845. Its nickname is the Sunshine State, and its motto is In "
         "God We Trust."},
        {"history names even a 'no' motto", Say::history(arizona()),
         "Arizona became the 48th state on February 14, 1912. Its nickname is the Grand Canyon State, and its motto "
         "is Nostalgia."},
        {"district history", Say::history(district()), std::string(Say::dcOpening)},
        {"territory history", Say::history(virginIslands()),
         "The U.S. Virgin Islands became a United States territory on March 31, 1917."},
        {"territory history without the", Say::history(guam()), "Guam became a United States territory on April 11, 1899."},
        {"famous", Say::famous(virginIslands()), "The U.S. Virgin Islands is famous for Tests."},
        {"geography", Say::geography(florida()),
         "Florida is in the Southeast, in the Eastern time zone. It borders Alabama and Georgia."},
        {"geography without borders", Say::geography(noBorders),
         "Florida is in the Southeast, in the Eastern time zone. It shares no land border with another state."},
    });
}

TEST(SayEntries, CityListEndsWithAnUnlistedCapital) {
    EXPECT_EQ(Say::cityList(florida()), (std::vector<std::string>{"Jacksonville", "Miami", "Tampa", "Tallahassee"}));
    EXPECT_EQ(Say::cityList(arizona()), (std::vector<std::string>{"Phoenix", "Tucson"}));
    Entry decomposedCapital = guam();
    decomposedCapital.majorCities = {"Dededo", "Hag\xC3\xA5t\xC3\xB1" "a"};
    decomposedCapital.capital = "Haga\xCC\x8Atn\xCC\x83" "a";
    EXPECT_EQ(Say::cityList(decomposedCapital), decomposedCapital.majorCities);
}

TEST(SayEntries, CitySentenceNamesItsRole) {
    expectAll({
        {"capital only", Say::city("Tallahassee", florida()), "Tallahassee is the capital of Florida."},
        {"largest only", Say::city("Jacksonville", florida()), "Jacksonville is the largest city in Florida."},
        {"neither", Say::city("Miami", florida()), "Miami is a major city in Florida."},
        {"both", Say::city("Phoenix", arizona()), "Phoenix is both the capital and the largest city of Arizona."},
        {"both, with the", Say::city("Washington", district()),
         "Washington is both the capital and the largest city of the District of Columbia."},
    });
}

TEST(SayEntries, RandomFactEndsItsSentence) {
    expectAll({
        {"bare", Say::randomFact("Ohio", "x"), "Random fact. Ohio. x."},
        {"question", Say::randomFact("Ohio", "Why?  "), "Random fact. Ohio. Why?"},
        {"exclamation", Say::randomFact("District of Columbia", "Wow!\n"), "Random fact. District of Columbia. Wow!"},
        {"empty", Say::randomFact("Ohio", ""), "Random fact. Ohio. ."},
    });
}

TEST(SayEntries, ResultsRoundTiesToEvenAndPickTheVerdict) {
    const struct {
        int score;
        int total;
        const char* expected;
    } cases[] = {
        {10, 10, "Quiz complete. You got 10 out of 10. 100 percent. That is an excellent score."},
        {7, 10, "Quiz complete. You got 7 out of 10. 70 percent. That is a good score."},
        {5, 10, "Quiz complete. You got 5 out of 10. 50 percent. That is over half."},
        {4, 10, "Quiz complete. You got 4 out of 10. 40 percent. Worth another go."},
        {0, 0, "Quiz complete. You got 0 out of 0. 0 percent. Worth another go."},
        {3, -1, "Quiz complete. You got 3 out of -1. 0 percent. Worth another go."},
        {179, 200, "Quiz complete. You got 179 out of 200. 90 percent. That is an excellent score."},
        {1, 8, "Quiz complete. You got 1 out of 8. 12 percent. Worth another go."},
        {99, 200, "Quiz complete. You got 99 out of 200. 50 percent. That is over half."},
        {139, 200, "Quiz complete. You got 139 out of 200. 70 percent. That is a good score."},
        {69, 100, "Quiz complete. You got 69 out of 100. 69 percent. That is over half."},
        {89, 100, "Quiz complete. You got 89 out of 100. 89 percent. That is a good score."},
    };
    for (const auto& c : cases) EXPECT_EQ(Say::results(c.score, c.total), c.expected) << c.score << "/" << c.total;
}

TEST(SayEntries, TheFollowsTheInstalledSet) {
    NeedsTheGuard guard;
    EXPECT_EQ(Say::the(district(), true), "The District of Columbia");
    EXPECT_EQ(Say::the(district(), false), "the District of Columbia");
    EXPECT_EQ(Say::the(florida(), true), "Florida");

    Say::setNeedsThe({"FL"});
    EXPECT_EQ(Say::the(florida(), false), "the Florida");
    EXPECT_EQ(Say::the(virginIslands(), true), "U.S. Virgin Islands");
    EXPECT_TRUE(Say::overview(virginIslands()).starts_with("U.S. Virgin Islands is a United States territory"));
    // The District keeps its own opening whatever the set says.
    EXPECT_EQ(Say::capital(district()), "The capital of District of Columbia is Washington.");
    EXPECT_EQ(Say::history(district()), Say::dcOpening);
}

TEST(SayEntries, AboutNamesVersionAndSupportAddress) {
    EXPECT_EQ(Say::about(),
              "Vantora, version 2.1.0. A free audio guide to all fifty states, the District of Columbia and the five "
              "inhabited United States territories: fifty six in all, with a quiz and a comparison tool. Built to be "
              "used with the screen off, by Pellworth at Corvane. Questions and corrections to " +
                  C::supportEmail() + ".");
}

}  // namespace
}  // namespace vantora
