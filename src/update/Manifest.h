#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/Problem.h"
#include "update/TrustedKeys.h"

// The signed release manifest: the envelope around it, its reading into Info,
// and the verdict on a fetched feed document.
namespace vantora::AppUpdate {

struct Info {
    std::string version;
    std::string url;
    std::string sha256;  // lower case
    std::int64_t size = 0;
    std::string notes;  // trimmed
    std::optional<std::string> minMacOS;
    nlohmann::json raw;  // the whole manifest object as parsed

    // Nothing unless raw is an object with string "version" and "url".
    static std::optional<Info> from(const nlohmann::json& raw);
};

// What a verified feed says to this copy: its release, and whether that is
// newer than this copy (otherwise this copy is up to date).
struct Finding {
    Info release;
    bool newer = false;
    // "Version … is available. You have …." or "You have the newest version."
    std::string sentence;
};

// A finding, or why the feed could not be checked.
using CheckResult = Result<Finding>;

// The finding's sentence, or the problem's.
std::string sentenceOf(const CheckResult& result);
// Whether the check found a newer version.
bool offersNewer(const CheckResult& result);

// The signed manifest of a feed document, or why it is unreadable or was
// signed by a key that is not trusted.
Result<Info> parseEnvelope(std::string_view data, const std::vector<std::string>& trustedKeys = trustedKeysB64());

CheckResult evaluate(std::string_view data, std::string_view currentVersion,
                     const std::vector<std::string>& trustedKeys = trustedKeysB64());

}  // namespace vantora::AppUpdate
