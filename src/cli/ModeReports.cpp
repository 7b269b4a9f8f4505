#include "cli/ModeReports.h"

namespace vantora::AppUpdate {
namespace {

std::string yesNo(bool value) { return value ? "true" : "false"; }

}  // namespace

ModeReport checkReport(std::string_view feedURL, const CheckResult& result) {
    ModeReport report;
    report.lines = {
        "manifest  : " + std::string(feedURL),
        "verified  : " + yesNo(result.has_value()),
        "available : " + yesNo(offersNewer(result)),
        "message   : " + sentenceOf(result),
    };
    if (!result) {
        report.status = 1;
        return report;
    }
    report.lines.push_back("feed says : " + result->release.version + "  " + result->release.url);
    return report;
}

ModeReport verifyManifestReport(std::string_view bytes, std::string_view currentVersion,
                                const std::vector<std::string>& trustedKeys) {
    const CheckResult fresh = evaluate(bytes, "0.0.0", trustedKeys);
    const CheckResult current = evaluate(bytes, currentVersion, trustedKeys);
    ModeReport report;
    report.lines = {
        "  signature verifies with the baked in keys : " + yesNo(fresh.has_value()),
        "  a client on 0.0.0 is offered it           : " + yesNo(offersNewer(fresh)) + "  (" + sentenceOf(fresh) + ")",
        "  a client on " + std::string(currentVersion) + " is not              : " + yesNo(!offersNewer(current)) +
            "  (" + sentenceOf(current) + ")",
    };
    const bool good = offersNewer(fresh) && !offersNewer(current);
    report.status = good ? 0 : 1;
    return report;
}

ModeReport unreadableManifestReport(std::string_view path) {
    return {{"FAILED: could not read " + std::string(path)}, 2};
}

}  // namespace vantora::AppUpdate
