#include "wording/SayEntries.h"

#include "base/Identity.h"
#include "wording/SayNumbers.h"
#include "text/Unicode.h"

#include <algorithm>

namespace vantora::Say {
namespace {

std::vector<std::string>& theSet() {
    static std::vector<std::string> abbreviations = {"DC", "MP", "VI"};
    return abbreviations;
}

bool isDistrict(const Entry& entry) { return entry.abbreviation == "DC"; }

std::string plain(std::string_view text) { return std::string(text); }

std::string sizeClause(const Entry& entry) {
    return "about " + population(entry.population) + ", across " + grouped(entry.areaSqMiles) + " square miles.";
}

std::string opening(const Entry& entry) {
    if (isDistrict(entry)) return plain(dcOpening);
    if (entry.isTerritory) {
        return the(entry, true) + " is a United States territory in the " + entry.region + ". " +
               "It became a territory on " + entry.statehoodDate + ".";
    }
    return entry.name + ", " + entry.nickname + ", became the " + ordinal(entry.statehoodOrder) + " state on " +
           entry.statehoodDate + ".";
}

std::string capitalSentence(const Entry& entry) {
    if (Unicode::canonicallyEqual(entry.capital, entry.largestCity)) {
        return "The capital, " + entry.capital + ", is also the largest city.";
    }
    return "The capital is " + entry.capital + ", and the largest city is " + entry.largestCity + ".";
}

}  // namespace

const std::vector<std::string>& needsThe() { return theSet(); }

void setNeedsThe(std::vector<std::string> abbreviations) { theSet() = std::move(abbreviations); }

std::string the(const Entry& entry, bool opensSentence) {
    const auto& set = theSet();
    const bool takesThe = std::any_of(set.begin(), set.end(), [&](const std::string& abbreviation) {
        return Unicode::canonicallyEqual(abbreviation, entry.abbreviation);
    });
    if (!takesThe) return entry.name;
    return (opensSentence ? "The " : "the ") + entry.name;
}

bool hasMotto(const Entry& entry) {
    // Only "N" and "O" lower-case to "n" and "o", so an ASCII test of the first
    // three characters is the same as testing the lower-cased text.
    const std::string_view motto = entry.motto;
    if (motto.empty()) return false;
    const bool saysNo = motto.size() >= 3 && (motto[0] == 'n' || motto[0] == 'N') &&
                        (motto[1] == 'o' || motto[1] == 'O') && motto[2] == ' ';
    return !saysNo;
}

std::string overview(const Entry& entry) {
    const std::string motto = hasMotto(entry) ? " The motto is " + entry.motto + "." : "";
    return opening(entry) + " " + capitalSentence(entry) + " The population is " + sizeClause(entry) + motto +
           " It is famous for " + list(entry.famousFor) + ".";
}

std::string capital(const Entry& entry) {
    return "The capital of " + the(entry, false) + " is " + entry.capital + ".";
}

std::string populationLine(const Entry& entry) { return the(entry, true) + " has a population of " + sizeClause(entry); }

std::string industries(const Entry& entry) {
    return "Major industries in " + the(entry, false) + ": " + list(entry.industries) + ".";
}

std::string agriculture(const Entry& entry) {
    if (entry.agriculture.empty()) return the(entry, true) + " has little farming of its own.";
    return "Agriculture in " + the(entry, false) + ": " + list(entry.agriculture) + ".";
}

std::string history(const Entry& entry) {
    if (isDistrict(entry)) return plain(dcOpening);
    if (entry.isTerritory) return the(entry, true) + " became a United States territory on " + entry.statehoodDate + ".";
    return entry.name + " became the " + ordinal(entry.statehoodOrder) + " state on " + entry.statehoodDate + ". " +
           "Its nickname is " + entry.nickname + ", and its motto is " + entry.motto + ".";
}

std::string famous(const Entry& entry) { return the(entry, true) + " is famous for " + list(entry.famousFor) + "."; }

std::string geography(const Entry& entry) {
    const std::string borders = entry.borderingStates.empty()
                                    ? "It shares no land border with another state."
                                    : "It borders " + list(entry.borderingStates) + ".";
    return the(entry, true) + " is in the " + entry.region + ", in the " + entry.timeZone + " time zone. " + borders;
}

std::vector<std::string> cityList(const Entry& entry) {
    std::vector<std::string> cities = entry.majorCities;
    const bool listed = std::any_of(cities.begin(), cities.end(),
                                    [&](const std::string& city) { return Unicode::canonicallyEqual(city, entry.capital); });
    if (!listed) cities.push_back(entry.capital);
    return cities;
}

std::string city(std::string_view cityName, const Entry& entry) {
    const bool isCapital = Unicode::canonicallyEqual(cityName, entry.capital);
    const bool isLargest = Unicode::canonicallyEqual(cityName, entry.largestCity);
    const std::string place = the(entry, false);
    const std::string name(cityName);
    if (isCapital && isLargest) return name + " is both the capital and the largest city of " + place + ".";
    if (isCapital) return name + " is the capital of " + place + ".";
    if (isLargest) return name + " is the largest city in " + place + ".";
    return name + " is a major city in " + place + ".";
}

std::string randomFact(std::string_view name, std::string_view fact) {
    return "Random fact. " + std::string(name) + ". " + end(fact);
}

std::string results(int score, int total) {
    long long percentage = 0;
    if (total >= 1) {
        percentage = static_cast<long long>(roundHalfEven(static_cast<double>(score) / total * 100.0));
    }
    std::string verdict = "Worth another go.";
    if (percentage > 89) {
        verdict = "That is an excellent score.";
    } else if (percentage > 69) {
        verdict = "That is a good score.";
    } else if (percentage >= 50) {
        verdict = "That is over half.";
    }
    return "Quiz complete. You got " + std::to_string(score) + " out of " + std::to_string(total) + ". " +
           std::to_string(percentage) + " percent. " + verdict;
}

std::string about() {
    return std::string(C::appName) + ", version " + std::string(C::appVersion) +
           ". A free audio guide to all fifty states, the District of Columbia and the five inhabited United States "
           "territories: fifty six in all, with a quiz and a comparison tool. Built to be used with the screen off, "
           "by Pellworth at Corvane. Questions and corrections to " +
           C::supportEmail() + ".";
}

}  // namespace vantora::Say
