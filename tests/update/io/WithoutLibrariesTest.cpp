// Run with a folder on LD_LIBRARY_PATH whose libcurl.so.4 is an empty file
// and whose libzip.so.4 is another library: one cannot be opened, the other
// lacks every entry point.

#include "update/Messages.h"
#include "update/io/Check.h"
#include "update/io/CurlLibrary.h"
#include "update/io/Download.h"
#include "update/io/Unpack.h"
#include "update/io/ZipLibrary.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace vantora::AppUpdate {
namespace {

using vantora::testing::ScratchFolder;

// A ZIP archive with no entries: its end-of-central-directory record alone.
constexpr std::string_view emptyArchive{"PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22};

template <typename Value>
std::optional<Problem> problemOf(const Result<Value>& result) {
    if (result) return std::nullopt;
    return result.error();
}

TEST(WithoutUpdateLibraries, TheFetchSaysTheNetworkLibraryIsMissing) {
    ASSERT_EQ(CurlLibrary::get(), nullptr) << "libcurl was loaded: the stand-in folder is not on LD_LIBRARY_PATH";
    const auto fetched = fetch("https://127.0.0.1:9/feed.json");
    ASSERT_FALSE(fetched);
    EXPECT_EQ(fetched.error().kind, FetchError::Kind::transport);
    EXPECT_EQ(fetched.error().description(), Text::networkLibraryMissing);
}

// Each step fails as it does without a network or with a damaged archive.
TEST(WithoutUpdateLibraries, EveryStepFailsInWords) {
    ASSERT_EQ(ZipLibrary::get(), nullptr) << "libzip was loaded: the stand-in folder is not on LD_LIBRARY_PATH";
    ScratchFolder scratch;
    const std::string archive = scratch.write("Vantora-9.9.9.zip", emptyArchive);
    Info info;
    info.version = "9.9.9";
    info.url = "https://127.0.0.1:9/Vantora-9.9.9.zip";
    Feed feed;
    feed.url = "https://127.0.0.1:9/feed.json";
    const struct {
        const char* step;
        std::function<std::optional<Problem>()> run;
        Problem expected;
    } steps[] = {
        {"check", [&] { return problemOf(check(Words::current(), "1.0.0", feed)); },
         {Problem::Kind::unreachable, std::string(Text::unreachable)}},
        {"download", [&] { return problemOf(download(info, scratch.path())); },
         {Problem::Kind::downloadFailed, std::string(Text::downloadFailed)}},
        {"unpack", [&] { return problemOf(unpack(archive, "9.9.9", scratch.file("staging"))); },
         {Problem::Kind::unpackFailed, std::string(Text::unpackFailed)}},
    };
    for (const auto& step : steps) EXPECT_EQ(step.run(), step.expected) << step.step;
}

}  // namespace
}  // namespace vantora::AppUpdate
