#include "data/StateData.h"

#include "base/Paths.h"
#include "text/Unicode.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace vantora {
namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Canonical equivalence, skipping the normaliser when both sides are plain
// ASCII (where it reduces to byte equality).
bool sameText(std::string_view a, std::string_view b) {
    if (a == b) return true;
    if (isAscii(a) && isAscii(b)) return false;
    return Unicode::canonicallyEqual(a, b);
}

// Reads at most limit + 1 bytes, so that an oversized file is seen as such
// without reading all of it. Nothing when the file cannot be read.
std::optional<std::string> readFile(const std::string& path, std::size_t limit) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[64 * 1024];
    while (bytes.size() <= limit) {
        const std::size_t wanted = std::min(sizeof buffer, limit + 1 - bytes.size());
        const std::size_t got = std::fread(buffer, 1, wanted, file.get());
        bytes.append(buffer, got);
        if (got < wanted) break;
    }
    if (std::ferror(file.get())) return std::nullopt;
    return bytes;
}

}  // namespace

StateData::StateData(StateFile file) : file_(std::move(file)) {
    for (const Entry& entry : file_.entries) {
        // A later entry replaces an earlier one with an equivalent abbreviation,
        // even when the two are spelt with different code points.
        std::erase_if(byAbbreviation_, [&](const auto& pair) { return sameText(pair.first, entry.abbreviation); });
        byAbbreviation_.insert_or_assign(entry.abbreviation, entry);
        for (const std::string& fact : entry.facts) facts_.push_back({entry.name, fact});
    }
}

std::expected<StateData, LoadError> StateData::load() { return load(Paths::resource("states.json")); }

std::expected<StateData, LoadError> StateData::load(const std::optional<std::string>& path) {
    if (!path || path->empty()) return std::unexpected(LoadError::missing());
    const std::optional<std::string> bytes = readFile(*path, StateFile::maximumBytes);
    if (!bytes) return std::unexpected(LoadError::missing());
    return decode(*bytes);
}

std::expected<StateData, LoadError> StateData::decode(std::string_view bytes) {
    auto file = StateFile::decode(bytes);
    if (!file) return std::unexpected(file.error());
    return StateData(std::move(*file));
}

const Entry* StateData::lookup(std::string_view abbreviation) const {
    if (const auto exact = byAbbreviation_.find(std::string(abbreviation)); exact != byAbbreviation_.end()) {
        return &exact->second;
    }
    for (const auto& [key, entry] : byAbbreviation_) {
        if (sameText(key, abbreviation)) return &entry;
    }
    return nullptr;
}

std::vector<const Entry*> StateData::sortedByNameView() const {
    std::vector<const Entry*> result;
    result.reserve(file_.entries.size());
    for (const auto& entry : file_.entries) result.push_back(&entry);
    // std::string orders UTF-8 bytes as unsigned values, which is code-point
    // order.
    std::stable_sort(result.begin(), result.end(), [](const Entry* a, const Entry* b) { return a->name < b->name; });
    return result;
}

std::vector<Entry> StateData::sortedByName() const {
    std::vector<Entry> result;
    for (const Entry* entry : sortedByNameView()) result.push_back(*entry);
    return result;
}

std::vector<Entry> StateData::states() const {
    std::vector<Entry> result;
    std::copy_if(file_.entries.begin(), file_.entries.end(), std::back_inserter(result),
                 [](const Entry& entry) { return !entry.isTerritory; });
    return result;
}

std::vector<Entry> StateData::members(std::string_view regionName) const {
    const auto region = std::find_if(file_.browseRegions.begin(), file_.browseRegions.end(),
                                     [&](const BrowseRegion& candidate) { return sameText(candidate.name, regionName); });
    std::vector<Entry> result;
    if (region == file_.browseRegions.end()) return result;
    for (const std::string& abbreviation : region->members) {
        if (const Entry* entry = lookup(abbreviation)) result.push_back(*entry);
    }
    return result;
}

std::vector<Entry> StateData::quizzableByRegion() const {
    std::vector<Entry> result;
    std::copy_if(file_.entries.begin(), file_.entries.end(), std::back_inserter(result), [&](const Entry& entry) {
        return std::any_of(file_.mainlandRegions.begin(), file_.mainlandRegions.end(),
                           [&](const std::string& mainland) { return sameText(entry.region, mainland); });
    });
    return result;
}

}  // namespace vantora
