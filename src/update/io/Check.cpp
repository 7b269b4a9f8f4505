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
            return std::unexpected(Problem{Problem::Kind::notPublished, Text::feedNotPublished(words, currentVersion)});
        }
        return std::unexpected(Problem{Problem::Kind::unreachable, std::string(Text::unreachable)});
    }
    return evaluate(*fetched, currentVersion, feed.trustedKeys);
}

std::optional<CheckResult> autoCheck(const Words& words, const std::string& dir, bool force, int intervalHours, bool installed,
                          const Feed& feed) {
    const double now = secondsSince1970();
    const bool goOn = force || (installed && shouldCheck(dir, intervalHours, now));
    if (!goOn) return std::nullopt;
    stampCheck(dir, now);
    CheckResult result = check(words, C::appVersion, feed);
    const bool newer = result && result->newer;
    if (!force && !newer) return std::nullopt;
    return result;
}

}  // namespace vantora::AppUpdate
