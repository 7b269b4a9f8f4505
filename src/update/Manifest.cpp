#include "update/Manifest.h"

#include "update/CanonicalJson.h"
#include "update/Crypto.h"
#include "update/JsonReader.h"
#include "update/Messages.h"
#include "update/Version.h"
#include "text/Unicode.h"

#include <cmath>
#include <limits>

namespace vantora::AppUpdate {
namespace {

std::optional<std::string> stringMember(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// A whole number within the signed 64-bit range; anything else is 0.
std::int64_t wholeNumberMember(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) return 0;
    if (found->is_number_integer() && !found->is_number_unsigned()) return found->get<std::int64_t>();
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        return value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? static_cast<std::int64_t>(value) : 0;
    }
    if (found->is_number_float()) {
        const double value = found->get<double>();
        const bool whole = std::isfinite(value) && std::trunc(value) == value;
        const bool inRange = value >= -9223372036854775808.0 && value < 9223372036854775808.0;
        return whole && inRange ? static_cast<std::int64_t>(value) : 0;
    }
    return 0;
}

}  // namespace

std::optional<Info> Info::from(const nlohmann::json& raw) {
    if (!raw.is_object()) return std::nullopt;
    auto version = stringMember(raw, "version");
    auto url = stringMember(raw, "url");
    if (!version || !url) return std::nullopt;
    Info info;
    info.version = std::move(*version);
    info.url = std::move(*url);
    info.sha256 = lowerAscii(stringMember(raw, "sha256").value_or(""));
    info.size = wholeNumberMember(raw, "size");
    info.notes = Unicode::trim(stringMember(raw, "notes").value_or(""));
    info.minMacOS = stringMember(raw, "min_macos");
    info.raw = raw;
    return info;
}

std::string sentenceOf(const CheckResult& result) { return result ? result->sentence : result.error().sentence; }

bool offersNewer(const CheckResult& result) { return result && result->newer; }

Result<Info> parseEnvelope(std::string_view data, const std::vector<std::string>& trustedKeys) {
    const auto unreadable = std::unexpected(Problem{Problem::Kind::unreadable, std::string(Text::unreadable)});
    const auto document = readJson(data);
    if (!document || !document->is_object()) return unreadable;
    const auto manifest = document->find("manifest");
    const auto signature = document->find("signature");
    if (manifest == document->end() || !manifest->is_object()) return unreadable;
    if (signature == document->end() || !signature->is_string()) return unreadable;
    if (!verifyTrusted(canonical(*manifest), signature->get_ref<const std::string&>(), trustedKeys)) {
        return std::unexpected(Problem{Problem::Kind::wrongKey, std::string(Text::wrongKey)});
    }
    auto info = Info::from(*manifest);
    if (!info) return unreadable;
    return std::move(*info);
}

CheckResult evaluate(std::string_view data, std::string_view currentVersion,
                     const std::vector<std::string>& trustedKeys) {
    auto release = parseEnvelope(data, trustedKeys);
    if (!release) return std::unexpected(std::move(release.error()));
    if (!isNewer(release->version, currentVersion)) {
        return Finding{std::move(*release), false, std::string(Text::newest)};
    }
    std::string sentence = Text::available(release->version, currentVersion);
    return Finding{std::move(*release), true, std::move(sentence)};
}

}  // namespace vantora::AppUpdate
