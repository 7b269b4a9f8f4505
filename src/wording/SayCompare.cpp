#include "wording/SayCompare.h"

#include "wording/SayEntries.h"
#include "wording/SayNumbers.h"
#include "text/Unicode.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace vantora::Say {
namespace {

// larger - smaller (larger >= smaller), saturating instead of overflowing when
// the two lie further apart than the largest signed value.
std::int64_t gap(std::int64_t larger, std::int64_t smaller) {
    const std::uint64_t difference = static_cast<std::uint64_t>(larger) - static_cast<std::uint64_t>(smaller);
    constexpr auto most = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(difference > most ? most : difference);
}

}  // namespace

std::string comparePopulation(const Entry& first, const Entry& second) {
    if (first.population == second.population) {
        return the(first, true) + " and " + the(second, false) + " have the same population.";
    }
    const bool firstSmaller = first.population < second.population;
    const Entry& smaller = firstSmaller ? first : second;
    const Entry& larger = firstSmaller ? second : first;
    std::string ratioSentence;
    if (smaller.population != 0) {
        const double ratio = static_cast<double>(larger.population) / static_cast<double>(smaller.population);
        if (ratio >= 1.5) ratioSentence = " That is " + times(ratio) + " as many.";
    }
    return the(larger, true) + " has about " + population(gap(larger.population, smaller.population)) +
           " more people than " + the(smaller, false) + "." + ratioSentence;
}

std::string compareArea(const Entry& first, const Entry& second) {
    const bool firstSmaller = first.areaSqMiles < second.areaSqMiles;
    const Entry& smaller = firstSmaller ? first : second;
    const Entry& larger = firstSmaller ? second : first;
    if (smaller.areaSqMiles < 1) {
        return the(larger, true) + " covers " + grouped(larger.areaSqMiles) + " square miles. No area is recorded for " +
               the(smaller, false) + ".";
    }
    const double ratio = static_cast<double>(larger.areaSqMiles) / static_cast<double>(smaller.areaSqMiles);
    const std::string size =
        ratio < 1.05 ? "They are about the same size." : the(larger, true) + " is " + times(ratio) + " the size.";
    return the(larger, true) + " covers " + grouped(larger.areaSqMiles) + " square miles and " + the(smaller, false) +
           " covers " + grouped(smaller.areaSqMiles) + ". " + size;
}

std::string compareStatehood(const Entry& first, const Entry& second) {
    std::vector<std::string> outsiders;
    for (const Entry* entry : {&first, &second}) {
        if (entry->isTerritory) outsiders.push_back(the(*entry, false));
    }
    if (!outsiders.empty()) {
        const char* verb = outsiders.size() == 1 ? " is not a state" : " are not states";
        return capitalisedFirst(list(outsiders)) + verb + ", so there is no order of statehood to compare.";
    }
    const bool firstEarlier = first.statehoodOrder < second.statehoodOrder;
    const Entry& earlier = firstEarlier ? first : second;
    const Entry& later = firstEarlier ? second : first;
    return earlier.name + " joined first, as the " + ordinal(earlier.statehoodOrder) + " state on " +
           earlier.statehoodDate + ". " + later.name + " was the " + ordinal(later.statehoodOrder) + ", on " +
           later.statehoodDate + ".";
}

std::string compareRegion(const Entry& first, const Entry& second) {
    if (Unicode::canonicallyEqual(first.region, second.region)) {
        return the(first, true) + " and " + the(second, false) + " are both in the " + first.region + ".";
    }
    return the(first, true) + " is in the " + first.region + ". " + the(second, true) + " is in the " + second.region +
           ".";
}

std::string compareAll(const Entry& first, const Entry& second) {
    return comparePopulation(first, second) + " " + compareArea(first, second) + " " +
           compareStatehood(first, second) + " " + compareRegion(first, second);
}

}  // namespace vantora::Say
