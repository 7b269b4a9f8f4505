#include "cli/ModeReports.h"

#include "support/TestKeys.h"
#include "update/Manifest.h"

#include <gtest/gtest.h>

namespace vantora::AppUpdate {
namespace {

using namespace testing;

const std::vector<std::string> trusted = {keyFor(seed('X')), keyFor(trustedSeed)};

TEST(ModeReports, PrintsTheVerifyManifestVerdict) {
    // A release newer than the running copy is offered to it too, so the check fails.
    const auto newer = verifyManifestReport(envelope(manifest("9.9.9"), trustedSeed), "2.1.0", trusted);
    EXPECT_EQ(newer.status, 1);
    EXPECT_EQ(newer.lines, (std::vector<std::string>{
        "  signature verifies with the baked in keys : true",
        "  a client on 0.0.0 is offered it           : true  (Version 9.9.9 is available. You have 0.0.0.)",
        "  a client on 2.1.0 is not              : false  (Version 9.9.9 is available. You have 2.1.0.)",
    }));
    const auto current = verifyManifestReport(envelope(manifest("2.1.0"), trustedSeed), "2.1.0", trusted);
    EXPECT_EQ(current.status, 0);
    EXPECT_EQ(current.lines[2], "  a client on 2.1.0 is not              : true  (You have the newest version.)");
    const auto stranger = verifyManifestReport(envelope(manifest("9.9.9"), strangerSeed), "2.1.0", {keyFor(trustedSeed)});
    EXPECT_EQ(stranger.status, 1);
    EXPECT_EQ(stranger.lines[0], "  signature verifies with the baked in keys : false");
    const auto trailing = verifyManifestReport(envelope(manifest("2.1.0"), trustedSeed) + '\0' + "}{", "2.1.0", trusted);
    EXPECT_EQ(trailing.status, 1);
    EXPECT_EQ(trailing.lines[0], "  signature verifies with the baked in keys : false");
    EXPECT_EQ(unreadableManifestReport("/no/such").lines, std::vector<std::string>{"FAILED: could not read /no/such"});
    EXPECT_EQ(unreadableManifestReport("/no/such").status, 2);
}

TEST(ModeReports, PrintsTheCheckReport) {
    const auto offered = checkReport("https://h/updates/vantora-linux.json",
                                     evaluate(envelope(manifest("9.9.9"), trustedSeed), "2.1.0", trusted));
    EXPECT_EQ(offered.status, 0);
    EXPECT_EQ(offered.lines, (std::vector<std::string>{
        "manifest  : https://h/updates/vantora-linux.json", "verified  : true", "available : true",
        "message   : Version 9.9.9 is available. You have 2.1.0.",
        "feed says : 9.9.9  https://example.invalid/Vantora-9.9.9.zip"}));
    const auto failed = checkReport("https://h/f", CheckResult{std::unexpected(Problem{Problem::Kind::unreachable, "No."})});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.lines, (std::vector<std::string>{"manifest  : https://h/f", "verified  : false",
                                                      "available : false", "message   : No."}));
}

}  // namespace
}  // namespace vantora::AppUpdate
