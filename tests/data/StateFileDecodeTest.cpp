#include "base/Paths.h"
#include "data/StateData.h"
#include "data/StateFile.h"
#include "support/StateFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vantora {
namespace {

namespace Fixture = testing::StateFixture;
using Json = nlohmann::json;

void expectUndecodable(const std::expected<StateData, LoadError>& result, const std::string& label) {
    ASSERT_FALSE(result.has_value()) << label;
    EXPECT_EQ(result.error().domain, LoadError::decodingDomain) << label;
    EXPECT_EQ(result.error().code, LoadError::undecodableCode) << label;
    EXPECT_TRUE(result.error().description.starts_with("The data couldn't be read because it isn't in the correct format."))
        << label << ": " << result.error().description;
}

std::string withPopulation(const std::string& literal) {
    std::string text = Fixture::text(1);
    const std::string key = "\"population\":1000000";
    return text.replace(text.find(key), key.size(), "\"population\":" + literal);
}

TEST(StateFileDecode, FixtureDecodesEveryField) {
    const auto file = StateFile::decode(Fixture::text(2));
    ASSERT_TRUE(file.has_value()) << file.error().description;
    EXPECT_EQ(file->schema, 1);
    EXPECT_EQ(file->source, "test fixture");
    EXPECT_EQ(file->entryCount, 2);
    EXPECT_EQ(file->factCount, 8);
    ASSERT_EQ(file->browseRegions.size(), 1u);
    EXPECT_EQ(file->browseRegions[0].members, (std::vector<std::string>{"P1", "P2"}));
    EXPECT_EQ(file->mainlandRegions, std::vector<std::string>{"Mainland"});
    EXPECT_EQ(file->needsThe, (std::vector<std::string>{"DC", "MP", "VI"}));
    EXPECT_EQ(file->quizLength, 10);
    ASSERT_EQ(file->entries.size(), 2u);
    const Entry& second = file->entries[1];
    EXPECT_EQ(second.abbreviation, "P2");
    EXPECT_EQ(second.name, "Place 2");
    EXPECT_EQ(second.capital, "Place 2 Capital");
    EXPECT_EQ(second.largestCity, "Place 2 City");
    EXPECT_EQ(second.majorCities, (std::vector<std::string>{"Place 2 City", "Place 2 Capital"}));
    EXPECT_EQ(second.population, 2000000);
    EXPECT_EQ(second.areaSqMiles, 20000);
    EXPECT_EQ(second.statehoodDate, "July 4, 1800");
    EXPECT_EQ(second.statehoodOrder, 2);
    EXPECT_EQ(second.nickname, "the Test State");
    EXPECT_EQ(second.motto, "Onward");
    EXPECT_EQ(second.region, "Mainland");
    EXPECT_EQ(second.industries, (std::vector<std::string>{"Testing", "Building"}));
    EXPECT_EQ(second.agriculture, std::vector<std::string>{"Corn"});
    EXPECT_EQ(second.facts.size(), 4u);
    EXPECT_EQ(second.famousFor, std::vector<std::string>{"Tests"});
    EXPECT_EQ(second.stateSong, "Test Song");
    EXPECT_EQ(second.borderingStates, std::vector<std::string>{"Elsewhere"});
    EXPECT_EQ(second.timeZone, "Eastern");
    EXPECT_FALSE(second.isTerritory);
    EXPECT_EQ(second.browseRegion, "Browse");
}

TEST(StateFileDecode, ExtraKeysAtEveryLevelAreIgnored) {
    Json file = Fixture::file(1);
    file["comment"] = {{"deep", {1, 2.5, nullptr}}};
    file["entries"][0]["flower"] = "Rose";
    file["browse_regions"][0]["colour"] = 7;
    EXPECT_TRUE(StateData::decode(file.dump()).has_value());
}

TEST(StateFileDecode, ExtremeButValidIntegersAreKept) {
    const struct {
        std::string literal;
        std::int64_t expected;
    } cases[] = {
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"0", 0},
    };
    for (const auto& c : cases) {
        const auto data = StateData::decode(withPopulation(c.literal));
        ASSERT_TRUE(data.has_value()) << c.literal;
        EXPECT_EQ(data->entries()[0].population, c.expected);
    }
}

// Every listed key, at every level, is required and must have its own type.
TEST(StateFileDecode, EveryMissingKeyAndEveryWrongTypeFailsTheWholeLoad) {
    const Json valid = Fixture::file(2);
    const auto wrongValueFor = [](const Json& value) -> Json {
        if (value.is_string()) return 5;
        return "text";
    };
    std::vector<Json::json_pointer> places;
    for (const auto& [key, value] : valid.items()) places.push_back(Json::json_pointer("/" + key));
    for (const auto& [key, value] : valid["entries"][1].items()) places.push_back(Json::json_pointer("/entries/1/" + key));
    for (const auto& [key, value] : valid["browse_regions"][0].items()) {
        places.push_back(Json::json_pointer("/browse_regions/0/" + key));
    }
    for (const auto& place : places) {
        Json missing = valid;
        missing[place.parent_pointer()].erase(place.back());
        expectUndecodable(StateData::decode(missing.dump()), "without " + place.to_string());

        Json wrong = valid;
        wrong[place] = wrongValueFor(valid[place]);
        expectUndecodable(StateData::decode(wrong.dump()), "wrong type at " + place.to_string());

        Json null = valid;
        null[place] = nullptr;
        expectUndecodable(StateData::decode(null.dump()), "null at " + place.to_string());
    }
}

TEST(StateFileDecode, WrongShapesInsideListsFail) {
    const struct {
        const char* pointer;
        Json value;
    } cases[] = {
        {"/entries/1/major_cities/1", 3},
        {"/entries/0/facts/0", nullptr},
        {"/needs_the/2", Json::array()},
        {"/browse_regions/0/members/0", Json::object()},
        {"/entries/1", "P2"},
        {"/browse_regions/0", Json::array({"Browse"})},
        {"/entries", Json::object()},
        {"/entries/0/is_territory", 0},
        {"/entries/0/is_territory", "false"},
        {"/entries/0/population", 5.5},
        {"/entries/0/population", 5.0},
        {"/entries/0/population", "1000"},
        {"/entries/0/population", true},
        {"/quiz_length", Json::array({10})},
    };
    for (const auto& c : cases) {
        Json file = Fixture::file(2);
        file[Json::json_pointer(c.pointer)] = c.value;
        expectUndecodable(StateData::decode(file.dump()), std::string(c.pointer) + " = " + c.value.dump());
    }
}

TEST(StateFileDecode, TheProblemIsNamedInTheDescription) {
    Json file = Fixture::file(3);
    file["entries"][2]["population"] = "many";
    const auto result = StateData::decode(file.dump());
    ASSERT_FALSE(result.has_value());
    EXPECT_NE(result.error().description.find("entries[2].population"), std::string::npos) << result.error().description;

    file = Fixture::file(3);
    file["entries"][1].erase("time_zone");
    const auto missing = StateData::decode(file.dump());
    ASSERT_FALSE(missing.has_value());
    EXPECT_NE(missing.error().description.find("\"time_zone\" is missing from entries[1]"), std::string::npos)
        << missing.error().description;
}

TEST(StateFileDecode, HostileBytesFailCleanly) {
    const std::string valid = Fixture::text(2);
    std::string invalidUtf8InString = valid;
    invalidUtf8InString.replace(invalidUtf8InString.find("Place 1"), 7, "Pl\xC3\x28" "ce");
    const struct {
        std::string label;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"only spaces", "   \n"},
        {"top-level array", "[" + valid + "]"},
        {"top-level string", "\"states\""},
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"one byte short", valid.substr(0, valid.size() - 1)},
        {"trailing garbage", valid + "x"},
        {"invalid UTF-8 in a string", invalidUtf8InString},
        {"invalid UTF-8 outside strings", "\xFF" + valid},
        {"lone surrogate escape", withPopulation("1, \"x\": \"\\ud800\"")},
        {"NUL byte", std::string("{\0}", 3)},
        {"integer beyond 64 bits", withPopulation("100000000000000000000000000000")},
        {"unsigned beyond signed range", withPopulation("18446744073709551615")},
        {"number beyond double range", withPopulation("1e400")},
        {"negative beyond 64 bits", withPopulation("-9223372036854775809")},
        {"exponent form", withPopulation("1e6")},
        {"million-deep array", std::string(1'000'000, '[') + std::string(1'000'000, ']')},
        {"million-deep objects", std::string(1'000'000, '{')},
        {"deep array under an ignored key", "{\"x\":" + std::string(100, '[') + std::string(100, ']') + "," + valid.substr(1)},
        {"too large", valid + std::string(StateFile::maximumBytes, ' ')},
    };
    for (const auto& c : cases) expectUndecodable(StateData::decode(c.bytes), c.label);
}

TEST(StateFileDecode, BracketsInsideStringsDoNotCountAsNesting) {
    Json file = Fixture::file(1);
    file["source"] = std::string(200, '[') + "\\\"" + std::string(200, '{');
    EXPECT_TRUE(StateData::decode(file.dump()).has_value());
}

class StateFileLoad : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("vantora-state-load-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        Paths::setResourceDirOverride("");
        std::filesystem::remove_all(folder_);
    }

    std::string write(const std::string& name, const std::string& bytes) {
        const auto path = folder_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    std::filesystem::path folder_;
};

TEST_F(StateFileLoad, AbsentOrUnreadableFileIsTheMissingError) {
    const std::optional<std::string> cases[] = {
        std::nullopt,
        std::string(),
        (folder_ / "absent.json").string(),
        folder_.string(),
    };
    for (const auto& path : cases) {
        const auto result = StateData::load(path);
        ASSERT_FALSE(result.has_value()) << path.value_or("(none)");
        EXPECT_EQ(result.error().domain, "Vantora");
        EXPECT_EQ(result.error().code, 1);
        EXPECT_EQ(result.error().description, "states.json is missing from the app");
    }
}

TEST_F(StateFileLoad, ReadsAFileFromDisk) {
    const auto result = StateData::load(write("states.json", Fixture::text(3)));
    ASSERT_TRUE(result.has_value()) << result.error().description;
    EXPECT_EQ(result->entries().size(), 3u);
}

TEST_F(StateFileLoad, WithoutAPathReadsStatesJsonFromTheResources) {
    Paths::setResourceDirOverride(folder_.string());
    const auto absent = StateData::load();
    ASSERT_FALSE(absent.has_value());
    EXPECT_EQ(absent.error().description, "states.json is missing from the app");

    write("states.json", Fixture::text(2));
    const auto present = StateData::load();
    ASSERT_TRUE(present.has_value()) << present.error().description;
    EXPECT_EQ(present->entries().size(), 2u);
}

TEST_F(StateFileLoad, HugeFileIsRefusedWithoutReadingItAll) {
    const std::string path = write("huge.json", Fixture::text(1));
    std::filesystem::resize_file(path, 50u * 1024 * 1024);
    expectUndecodable(StateData::load(path), "50 MB file");
}

}  // namespace
}  // namespace vantora
