#include "update/io/Check.h"
#include "update/io/Fetch.h"

#include "LocalHttpsServer.h"
#include "NameThatHangs.h"
#include "support/TestKeys.h"
#include "update/Messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vantora::AppUpdate {
namespace {

using namespace testing;

class FetchTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server = std::make_unique<LocalHttpsServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override { ASSERT_TRUE(server->running()); }

    static Transport trusting(std::chrono::milliseconds cap = std::chrono::seconds(40)) {
        return {server->caFile(), cap};
    }
    static void publish(const std::string& name, const std::string& bytes) {
        std::ofstream(server->folder() + "/" + name, std::ios::binary) << bytes;
    }
    static Feed feedAt(const std::string& url) { return {url, {keyFor(trustedSeed)}, trusting()}; }

    static inline std::unique_ptr<LocalHttpsServer> server;
};

std::string refusedURL() { return "https://127.0.0.1:" + std::to_string(LocalHttpsServer::closedPort()) + "/feed"; }

// A signed feed padded with spaces to exactly `size` bytes.
std::string feedOfSize(std::size_t size) {
    std::string text = envelope(manifest("9.9.9"), trustedSeed);
    text.append(size - text.size(), ' ');
    return text;
}

TEST_F(FetchTest, ReturnsTheBodyOfASuccessfulAnswer) {
    publish("small.bin", std::string("\0ab\xff", 4));
    const auto body = fetch(server->url("/small.bin"), 4, trusting());
    ASSERT_TRUE(body) << body.error().description();
    EXPECT_EQ(*body, std::string("\0ab\xff", 4));
}

TEST_F(FetchTest, SendsTheUserAgentAndAsksForNoCachedCopy) {
    const auto body = fetch(server->url("/echo"), maxBytes, trusting());
    ASSERT_TRUE(body) << body.error().description();
    EXPECT_EQ(*body, "Vantora/2.1.0|no-cache");
}

TEST_F(FetchTest, ReportsEachFailureAsItsError) {
    using Kind = FetchError::Kind;
    publish("five.bin", "12345");
    struct Case { std::string url; std::size_t limit; Transport transport; Kind kind; std::string description; };
    const Case cases[] = {
        {server->url("/status/404"), maxBytes, trusting(), Kind::status, "the server answered 404"},
        {server->url("/status/500"), maxBytes, trusting(), Kind::status, "the server answered 500"},
        {server->url("/five.bin"), 4, trusting(), Kind::tooLarge, "the download was larger than expected"},
        {server->url("/endless"), maxFeedBytes, trusting(), Kind::tooLarge, "the download was larger than expected"},
        {server->url("/stall"), maxBytes, trusting(std::chrono::milliseconds(1500)), Kind::noData, "the server sent nothing"},
        {refusedURL(), maxBytes, trusting(), Kind::transport, ""},
        // The certificate is checked, for the address it names, unless the test trusts it.
        {server->url("/five.bin"), maxBytes, Transport{}, Kind::transport, ""},
        {"https://localhost:" + std::to_string(server->port()) + "/five.bin", maxBytes, trusting(), Kind::transport, ""},
        {"http://127.0.0.1:" + std::to_string(server->port()) + "/five.bin", maxBytes, trusting(), Kind::transport, ""},
    };
    for (const auto& c : cases) {
        const auto result = fetch(c.url, c.limit, c.transport);
        ASSERT_FALSE(result) << c.url;
        EXPECT_EQ(result.error().kind, c.kind) << c.url;
        if (c.kind == Kind::transport) {
            EXPECT_FALSE(result.error().description().empty()) << c.url;
        } else {
            EXPECT_EQ(result.error().description(), c.description) << c.url;
        }
    }
}

TEST_F(FetchTest, CheckTurnsEveryOutcomeIntoItsSentence) {
    publish("exact.json", feedOfSize(maxFeedBytes));
    publish("over.json", feedOfSize(maxFeedBytes + 1));
    const std::string unreachable(Text::unreachable);
    struct Case { std::string url; bool verified; std::string message; };
    const Case cases[] = {
        {server->url("/status/404"), false,
         "The Mac update feed has not been published yet, so there is nothing to check against. You have version 2.1.0."},
        {server->url("/status/500"), false, unreachable},
        {refusedURL(), false, unreachable},
        {server->url("/over.json"), false, unreachable},
        {server->url("/exact.json"), true, "Version 9.9.9 is available. You have 2.1.0."},
    };
    for (const auto& c : cases) {
        const CheckResult result = check(Words::of(Words::Profile::mac), "2.1.0", feedAt(c.url));
        EXPECT_EQ(result.has_value(), c.verified) << c.url;
        EXPECT_EQ(offersNewer(result), c.verified) << c.url;
        EXPECT_EQ(sentenceOf(result), c.message) << c.url;
    }
}

// A name lookup that does not answer until released (or a minute passes).
class HangingLookup {
  public:
    void hang() {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::minutes(1), [&] { return released; });
    }
    void release() {
        const std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    bool wasEntered() {
        const std::lock_guard lock(mutex);
        return entered;
    }

  private:
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
};

int threadCount() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    }
    return 0;
}

// The abandoned transfer owns its TLS state until its thread ends; waiting
// for that keeps the leak check from seeing a transfer still under way.
void waitForThreadsBackTo(int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (threadCount() > count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// libcurl waits for its name lookup whatever its own time-outs say; the check
// must still return at its cap, and the transfer it left behind finishes on
// its own once the lookup answers.
TEST(FetchCap, HoldsWhileANameLookupHangs) {
    const int threadsBefore = threadCount();
    const auto lookup = std::make_shared<HangingLookup>();
    Transport transport{{}, std::chrono::milliseconds(300), [lookup] { lookup->hang(); }};
    const auto started = std::chrono::steady_clock::now();
    const CheckResult result = check(Words::of(Words::Profile::mac), "2.1.0", {refusedURL(), {keyFor(trustedSeed)}, transport});
    const auto waited = std::chrono::steady_clock::now() - started;
    const bool entered = lookup->wasEntered();
    lookup->release();
    EXPECT_TRUE(entered);
    EXPECT_EQ(sentenceOf(result), Text::unreachable);
    EXPECT_LT(waited, std::chrono::seconds(20));
    waitForThreadsBackTo(threadsBefore);
    EXPECT_EQ(threadCount(), threadsBefore);

    // Once the lookup answers, a fresh fetch with the same cap still works.
    transport.beforeNameLookup = nullptr;
    const auto refused = fetch(refusedURL(), maxBytes, transport);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, FetchError::Kind::transport);
}

// The same when libcurl's own resolver thread is the one waiting: ending the
// transfer at the cap does not wait for that lookup, and its thread goes once
// the lookup answers.
TEST(FetchCap, HoldsWhileLibcurlsOwnNameLookupHangs) {
    const int threadsBefore = threadCount();
    const auto started = std::chrono::steady_clock::now();
    const auto result = fetch("https://" + std::string(vantora::testing::nameThatHangs) + "/feed", maxBytes,
                              Transport{{}, std::chrono::milliseconds(300)});
    const auto waited = std::chrono::steady_clock::now() - started;
    const int lookups = vantora::testing::hangingLookupsStarted();
    vantora::testing::releaseHangingLookups();
    EXPECT_EQ(lookups, 1);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, FetchError::Kind::noData);
    EXPECT_LT(waited, std::chrono::seconds(20));
    waitForThreadsBackTo(threadsBefore);
    EXPECT_EQ(threadCount(), threadsBefore);
}

TEST(ManifestURL, IsThisPlatformsFeedOnTheUpdateHost) {
    EXPECT_EQ(manifestURL(), "https://updates.vantora.app/updates/vantora-linux.json");
}

}  // namespace
}  // namespace vantora::AppUpdate
