#include "update/io/Check.h"

#include "update/io/LastCheck.h"
#include "update/Messages.h"

namespace vantora::AppUpdate {

std::string manifestURL() { return C::updateFeed(); }

CheckResult check(const Words& words, std::string_view currentVersion, const Feed& feed) {
    const auto fetched = fetch(feed.url, maxFeedBytes, feed.transport);
    if (!fetched) {
        const FetchError& error = fetched.error();
        if (error.kind == FetchError::Kind::status && error.status == 404) {
            return {false, std::nullopt, Text::feedNotPublished(words, currentVersion)};
        }
        return {false, std::nullopt, std::string(Text::unreachable)};
    }
    return evaluate(*fetched, currentVersion, feed.trustedKeys);
}

AutoCheckResult autoCheck(const Words& words, const std::string& dir, bool force, int intervalHours, bool installed,
                          const Feed& feed) {
    const double now = secondsSince1970();
    const bool goOn = force || (installed && shouldCheck(dir, intervalHours, now));
    if (!goOn) return {};
    stampCheck(dir, now);
    CheckResult result = check(words, C::appVersion, feed);
    if (result.available) return {true, std::move(result.info), std::move(result.message)};
    if (force) return {false, std::move(result.info), std::move(result.message)};
    return {false, std::move(result.info), std::nullopt};
}

}  // namespace vantora::AppUpdate
