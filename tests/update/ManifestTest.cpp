#include "update/Manifest.h"

#include "support/TestKeys.h"
#include "update/Crypto.h"
#include "update/Messages.h"
#include "update/TrustedKeys.h"
#include "update/Version.h"

#include <gtest/gtest.h>

namespace vantora::AppUpdate {
namespace {

using namespace testing;
using nlohmann::json;

const std::vector<std::string> trusted = {keyFor(seed('X')), keyFor(trustedSeed)};

TEST(Version, ParsesPiecesAsTheWholeNumbersTheyHold) {
    struct Case { std::optional<std::string> text; std::vector<std::int64_t> parts; };
    const Case cases[] = {
        {"2.1.0", {2, 1, 0}}, {"2", {2, 0, 0}}, {"release 2.1", {2, 1, 0}}, {"2.1-beta", {2, 1, 0}},
        {"2.x.1", {2, 0, 1}}, {"2.1.0.1", {2, 1, 0, 1}}, {std::nullopt, {0, 0, 0}}, {"", {0, 0, 0}},
        {"2..1", {2, 1, 0}}, {"99999999999999999999.1", {0, 1, 0}}, {"2\xd9\xa3.1", {0, 1, 0}},
        {"\xc2\xbd" "3.4", {0, 4, 0}}, {"v10.\xc3\xa9" "7", {10, 7, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseVersion(c.text), c.parts) << c.text.value_or("(absent)");
}

TEST(Version, ComparesListsElementByElement) {
    struct Case { const char* candidate; const char* current; bool newer; };
    const Case cases[] = {
        {"2.10.0", "2.9.0", true}, {"2.1.0", "2.1.0", false}, {"2.1", "2.1.0", false}, {"2.1.0", "2.1", false},
        {"2.1.0.0", "2.1.0", true}, {"2.0.9", "2.1.0", false}, {"3", "2.99.99", true},
    };
    for (const auto& c : cases) EXPECT_EQ(isNewer(std::string(c.candidate), c.current), c.newer) << c.candidate;
    EXPECT_FALSE(isNewer(std::nullopt, "0.0.0"));
}

TEST(Info, ReadsMembersWithTheirDefaults) {
    const auto full = Info::from(manifest("9.9.9"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->sha256, "ab12");
    EXPECT_EQ(full->size, 1234);
    EXPECT_EQ(full->notes, "Faster lists.");
    EXPECT_FALSE(full->minMacOS);
    EXPECT_EQ(full->raw.at("product"), "Vantora");

    const auto odd = Info::from({{"version", "1"}, {"url", "u"}, {"sha256", 7}, {"size", 2.5}, {"notes", false},
                                 {"min_macos", "13.0"}});
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->sha256, "");
    EXPECT_EQ(odd->size, 0);
    EXPECT_EQ(odd->notes, "");
    EXPECT_EQ(odd->minMacOS, "13.0");
    EXPECT_EQ(Info::from({{"version", "1"}, {"url", "u"}, {"size", true}})->size, 0);
    EXPECT_EQ(Info::from({{"version", "1"}, {"url", "u"}, {"notes", "\u00a0\u2028Faster lists.\u2029\u3000\n"}})->notes,
              "Faster lists.");

    EXPECT_FALSE(Info::from({{"url", "u"}}));
    EXPECT_FALSE(Info::from({{"version", 9}, {"url", "u"}}));
    EXPECT_FALSE(Info::from(json::array()));
}

TEST(Evaluate, OffersOnlyANewerVersionSignedByATrustedKey) {
    const std::string good = envelope(manifest("9.9.9"), trustedSeed);
    const auto offered = evaluate(good, "2.1.0", trusted);
    ASSERT_TRUE(offered);
    EXPECT_TRUE(offered->newer);
    EXPECT_EQ(offered->release.version, "9.9.9");
    EXPECT_EQ(offered->sentence, "Version 9.9.9 is available. You have 2.1.0.");

    const auto current = evaluate(envelope(manifest("2.1"), trustedSeed), "2.1.0", trusted);
    ASSERT_TRUE(current);
    EXPECT_FALSE(current->newer);
    EXPECT_EQ(current->sentence, Text::newest);

    json forged = json::parse(good);
    forged["manifest"]["version"] = "99.0.0";
    const auto rejected = evaluate(forged.dump(), "2.1.0", trusted);
    ASSERT_FALSE(rejected);
    EXPECT_EQ(rejected.error().kind, Problem::Kind::wrongKey);
    EXPECT_NE(rejected.error().sentence.find("wrong key"), std::string::npos);

    EXPECT_FALSE(evaluate(good, "2.1.0", {keyFor(strangerSeed)}));
    EXPECT_FALSE(evaluate(envelope(manifest("9.9.9"), strangerSeed), "2.1.0", {keyFor(trustedSeed)}));
}

TEST(Evaluate, IgnoresFormattingOfTheFeedText) {
    const std::string signature = signBase64(canonical(manifest("9.9.9")), trustedSeed);
    const std::string reordered =
        "{\n  \"signature\" : \"" + signature + "\",\n  \"extra\": [1, 2],\n  \"manifest\" : {\n"
        "    \"url\" : \"https:\\/\\/example.invalid\\/Vantora-9.9.9.zip\", \"size\": 1234,\n"
        "    \"notes\" : \"  \\n Faster lists. \\n\", \"sha256\":\"AB12\", \"version\": \"9.9.9\",\n"
        "    \"product\" : \"\\u0056antora\"\n  }\n}\n";
    EXPECT_TRUE(offersNewer(evaluate(reordered, "2.1.0", trusted)));
}

TEST(Evaluate, CallsBadDocumentsUnreadable) {
    json noUrl = manifest("9.9.9");
    noUrl.erase("url");
    const std::string cases[] = {
        envelope(noUrl, trustedSeed),
        "",
        "[]",
        R"({"manifest": {"version": "9.9.9", "url": "u"}, "signature": 5})",
        R"({"manifest": "x", "signature": "AAAA"})",
        R"({"signature": "AAAA"})",
        "{\"manifest\": {}, \"signature\": \"\"",
        // A signed envelope is no longer one with a NUL or anything else after it.
        envelope(manifest("9.9.9"), trustedSeed) + std::string("\0", 1) + "{garbage",
        envelope(manifest("9.9.9"), trustedSeed) + std::string("\0", 1),
        envelope(manifest("9.9.9"), trustedSeed) + " x",
    };
    for (const auto& text : cases) {
        const auto result = evaluate(text, "2.1.0", trusted);
        ASSERT_FALSE(result) << text;
        EXPECT_EQ(result.error(), (Problem{Problem::Kind::unreadable, std::string(Text::unreadable)})) << text;
    }
    const auto badBase64 = evaluate(R"({"manifest": {}, "signature": "@@@@"})", "2.1.0", trusted);
    EXPECT_EQ(sentenceOf(badBase64), Text::wrongKey);
}

TEST(TrustedKeys, BothBuiltInKeysAreValidEd25519Keys) {
    const auto keys = trustedKeysB64();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], publicKeyB64());
    EXPECT_EQ(keys[1], macPublicKeyB64());
    for (const auto& key : keys) {
        EXPECT_EQ(key.size(), 44u);
        const auto bytes = decodeBase64(key);
        ASSERT_TRUE(bytes) << key;
        EXPECT_TRUE(isValidPublicKey(*bytes)) << key;
    }
}

}  // namespace
}  // namespace vantora::AppUpdate
