// The wording examples that name real places, checked against the delivered
// entries file.
#include "data/StateData.h"
#include "wording/SayCompare.h"
#include "wording/SayEntries.h"
#include "wording/SayNumbers.h"

#include "support/ShippedData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace vantora {
namespace {

class ShippedWording : public ::testing::Test {
protected:

    const Entry& entry(const std::string& abbreviation) {
        const Entry* found = (*data_)[abbreviation];
        if (found == nullptr) throw std::runtime_error("no entry " + abbreviation);
        return *found;
    }

    const StateData* data_ = &testing::shippedData();
};

TEST_F(ShippedWording, FloridaCities) {
    const Entry& florida = entry("FL");
    EXPECT_EQ(Say::city("Tallahassee", florida), "Tallahassee is the capital of Florida.");
    EXPECT_EQ(Say::cityList(florida).back(), "Tallahassee");
}

TEST_F(ShippedWording, DistrictSentences) {
    const Entry& district = entry("DC");
    EXPECT_TRUE(Say::overview(district).starts_with(std::string(Say::dcOpening) + " "));
    EXPECT_EQ(Say::history(district), Say::dcOpening);
    EXPECT_TRUE(Say::capital(district).starts_with("The capital of the District of Columbia is "));
    EXPECT_TRUE(Say::populationLine(district).starts_with("The District of Columbia has a population of about "));
}

TEST_F(ShippedWording, VirginIslandsOpenWithThe) {
    const Entry& islands = entry("VI");
    EXPECT_TRUE(Say::overview(islands).starts_with("The U.S. Virgin Islands is a United States territory in the " +
                                                   islands.region + ". "));
}

// The sentence says when each place became a territory, so the date is the
// day the United States took it over, not the day a treaty was signed.
TEST_F(ShippedWording, TerritoriesBecameTerritoriesOnTheDayTheyPassedToTheUnitedStates) {
    const std::pair<const char*, const char*> cases[] = {
        {"PR", "Puerto Rico became a United States territory on April 11, 1899."},
        {"GU", "Guam became a United States territory on April 11, 1899."},
        {"VI", "The U.S. Virgin Islands became a United States territory on March 31, 1917."},
        {"AS", "American Samoa became a United States territory on April 17, 1900."},
        {"MP", "The Northern Mariana Islands became a United States territory on November 3, 1986."},
    };
    for (const auto& [abbreviation, sentence] : cases) EXPECT_EQ(Say::history(entry(abbreviation)), sentence);
    EXPECT_NE(Say::overview(entry("PR")).find(" It became a territory on April 11, 1899. "), std::string::npos);
}

TEST_F(ShippedWording, DistrictAgainstVirginIslands) {
    const Entry& district = entry("DC");
    const Entry& islands = entry("VI");
    EXPECT_EQ(Say::compareStatehood(district, islands),
              "The District of Columbia and the U.S. Virgin Islands are not states, so there is no order of statehood "
              "to compare.");
    const double ratio = static_cast<double>(std::max(district.population, islands.population)) /
                         static_cast<double>(std::min(district.population, islands.population));
    if (Say::oneDecimal(ratio) == "8.0") {
        EXPECT_TRUE(Say::comparePopulation(district, islands).ends_with(" That is about 8 times as many."));
    }
}

TEST_F(ShippedWording, EveryEntryIsWordedWithoutGaps) {
    for (const Entry& place : data_->entries()) {
        for (const std::string& sentence :
             {Say::overview(place), Say::capital(place), Say::populationLine(place), Say::history(place),
              Say::geography(place), Say::compareAll(place, data_->entries().front())}) {
            EXPECT_EQ(sentence.find("  "), std::string::npos) << sentence;
            EXPECT_EQ(sentence.find(" ."), std::string::npos) << sentence;
            EXPECT_EQ(sentence.find(" ,"), std::string::npos) << sentence;
        }
    }
}

}  // namespace
}  // namespace vantora
