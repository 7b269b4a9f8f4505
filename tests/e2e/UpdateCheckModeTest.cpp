#include "update/UpdatePrograms.h"

#include "base/Words.h"
#include "cli/ModeReports.h"
#include "support/TestKeys.h"
#include "update/io/Check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace vantora {
namespace {

using AppUpdate::testing::keyFor;
using AppUpdate::testing::strangerSeed;
using AppUpdate::testing::trustedSeed;

// What the update tests' programs trust is what the tests sign with.
TEST(UpdateTestPrograms, TrustTheKeyOfTheTestsTrustedSeed) {
    EXPECT_EQ(keyFor(trustedSeed), VANTORA_TEST_UPDATE_PUBLIC_KEY);
}

// "vantora --check-updates" of the update tests' programs, against the local
// feed: each program reads the feed the test names, trusts the server's
// certificate and the test key, and judges the feed as the version it was
// built as; certificates are still checked. Its report is the one this
// process makes of the same check.
TEST(UpdateTestPrograms, CheckTheLocalFeedAsTheVersionTheyWereBuiltAs) {
    testing::UpdateUser user(testing::UpdateUser::Needs::commandLine);
    ASSERT_EQ(user.problem(), "");
    ASSERT_EQ(user.publish("9.9.9"), "");
    const std::string released = user.feed();
    const std::string strangers = user.server().url("/stranger.json");
    std::ofstream(user.server().folder() + "/stranger.json")
        << AppUpdate::testing::envelope(AppUpdate::testing::manifest("9.9.9"), strangerSeed);

    struct Case {
        const char* what;
        std::string version;
        std::string feed;
        bool trustsServer;
        bool verified;
        bool available;
    };
    const Case cases[] = {
        {"2.1.0 is offered 9.9.9", "2.1.0", released, true, true, true},
        {"9.9.9 is up to date", "9.9.9", released, true, true, false},
        {"a feed signed by another key", "2.1.0", strangers, true, false, false},
        {"a server whose certificate it was not given", "2.1.0", released, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user.setFeed(c.feed);
        user.setTrustsServer(c.trustsServer);
        const auto ended = user.runToEnd(testing::programOfVersion(c.version), {"--check-updates"});
        ASSERT_TRUE(ended.finished);
        const AppUpdate::Feed feed{c.feed, {keyFor(trustedSeed)}, {c.trustsServer ? user.server().caFile() : ""}};
        const AppUpdate::CheckResult expected = AppUpdate::check(Words::of(Words::defaultProfile), c.version, feed);
        EXPECT_EQ(expected.has_value(), c.verified) << AppUpdate::sentenceOf(expected);
        EXPECT_EQ(AppUpdate::offersNewer(expected), c.available);
        const AppUpdate::ModeReport report = AppUpdate::checkReport(c.feed, expected);
        std::string printed;
        for (const auto& line : report.lines) printed += line + "\n";
        EXPECT_EQ(ended.output, printed);
        EXPECT_EQ(ended.exitCode, report.status);
    }
    EXPECT_TRUE(testing::processesUnder(user.root()).empty());
}

}  // namespace
}  // namespace vantora
