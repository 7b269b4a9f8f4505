#include "update/UpdatePrograms.h"

#include "base/Words.h"
#include "cli/ModeReports.h"
#include "support/TestKeys.h"
#include "update/Messages.h"
#include "update/io/Check.h"
#include "update/io/Replace.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantora {
namespace {

using AppUpdate::testing::keyFor;
using AppUpdate::testing::strangerSeed;
using AppUpdate::testing::trustedSeed;

std::string printed(const AppUpdate::ModeReport& report) {
    std::string text;
    for (const auto& line : report.lines) text += line + "\n";
    return text;
}

// A port on 127.0.0.1 that takes connections and never answers, while it lives.
class SilentServer {
  public:
    SilentServer() : listener(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 16) != 0) {
            return;
        }
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~SilentServer() { close(listener); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    const int listener;
    int port = 0;
};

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
        EXPECT_EQ(ended.output, printed(report));
        EXPECT_EQ(ended.exitCode, report.status);
        EXPECT_EQ(ended.errors.find("Sanitizer"), std::string::npos) << ended.errors;
    }
    EXPECT_TRUE(testing::processesUnder(user.root()).empty());
}

// "--check-updates" against servers it cannot use, two programs for each and
// all at once: each reports the server unreachable and exits with nothing
// for the sanitizers to report. The silent server keeps its two for the
// 30-second connection time-out.
TEST(UpdateTestPrograms, EndCleanlyAfterAServerTheyCannotUse) {
    testing::UpdateUser user(testing::UpdateUser::Needs::commandLine);
    ASSERT_EQ(user.problem(), "");
    const SilentServer silent;
    ASSERT_NE(silent.port, 0);
    const std::string port = std::to_string(user.server().port());
    struct Case {
        const char* what;
        std::string feed;
        bool trustsServer;
    };
    const Case cases[] = {
        {"a self-signed certificate it was not given", user.server().url("/feed.json"), false},
        {"a certificate for another name", "https://localhost:" + port + "/feed.json", true},
        {"a name that does not resolve", "https://does-not-resolve.invalid/feed.json", true},
        {"a server that never answers", "https://127.0.0.1:" + std::to_string(silent.port) + "/feed.json", true},
    };
    std::vector<std::pair<const Case*, QProcess*>> running;
    for (const Case& c : cases) {
        user.setFeed(c.feed);
        user.setTrustsServer(c.trustsServer);
        for (int copy = 0; copy < 2; ++copy) {
            running.emplace_back(&c, &user.start(testing::programOfVersion("2.1.0"), {"--check-updates"},
                                                 QProcess::SeparateChannels));
        }
    }
    for (const auto& [c, process] : running) {
        SCOPED_TRACE(c->what);
        const auto ended = testing::UpdateUser::waitToEnd(*process);
        ASSERT_TRUE(ended.finished);
        const AppUpdate::CheckResult unreachable = std::unexpected(
            AppUpdate::Problem{AppUpdate::Problem::Kind::unreachable, std::string(AppUpdate::Text::unreachable)});
        const AppUpdate::ModeReport report = AppUpdate::checkReport(c->feed, unreachable);
        EXPECT_EQ(ended.output, printed(report));
        EXPECT_EQ(ended.exitCode, report.status);
        EXPECT_EQ(ended.errors.find("Sanitizer"), std::string::npos) << ended.errors;
    }
    EXPECT_TRUE(testing::processesUnder(user.root()).empty());
}

// The trial run of a staged copy asks the program itself which version it
// is: a program that is not the version the feed announced is refused.
TEST(UpdateTestPrograms, PassTheTrialRunOnlyAsTheVersionTheyAre) {
    testing::UpdateUser user(testing::UpdateUser::Needs::commandLine);
    const auto ended = user.runToEnd(testing::programOfVersion("9.9.9"), {"--trial-run"});
    ASSERT_TRUE(ended.finished);
    EXPECT_EQ(ended.exitCode, 0);
    EXPECT_EQ(ended.output, AppUpdate::trialRunLine("9.9.9") + "\n");
    struct Case {
        std::string built;
        std::string announced;
        std::optional<std::string> problem;
    };
    const Case cases[] = {
        {"9.9.9", "9.9.9", std::nullopt},
        {"2.1.0", "9.9.9", AppUpdate::Text::programOtherVersion("2.1.0", "9.9.9")},
        {"9.9.9", "9.9.10", AppUpdate::Text::programOtherVersion("9.9.9", "9.9.10")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.built + " announced as " + c.announced);
        const std::string bundle =
            testing::makeBundle(user.root() + "/" + c.built + "-as-" + c.announced, testing::programOfVersion(c.built),
                                false);
        ASSERT_FALSE(bundle.empty());
        const auto tried = AppUpdate::trialRun(bundle, c.announced, std::chrono::seconds(60));
        if (c.problem) {
            ASSERT_FALSE(tried);
            EXPECT_EQ(tried.error().sentence, *c.problem);
        } else {
            EXPECT_TRUE(tried) << tried.error().sentence;
        }
    }
}

}  // namespace
}  // namespace vantora
