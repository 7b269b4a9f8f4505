#include "base/FileContents.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace vantora {
namespace {

using testing::ScratchFolder;
using Failure = FileContents::ReadFailure;

TEST(FileContents, ReadsWithinTheLimitOnly) {
    ScratchFolder folder;
    folder.write("ten", "0123456789");
    folder.write("folder/inside", "");
    ::mkfifo(folder.file("pipe").c_str(), 0600);
    const struct {
        const char* name;
        std::size_t limit;
        std::expected<std::string, Failure> expected;
    } cases[] = {
        {"ten", 10, "0123456789"},
        {"ten", 9, std::unexpected(Failure::tooLarge)},
        {"folder/inside", 0, ""},
        {"missing", 10, std::unexpected(Failure::missing)},
        {"ten/below", 10, std::unexpected(Failure::missing)},
        {"folder", 10, std::unexpected(Failure::unreadable)},
        {"pipe", 10, std::unexpected(Failure::unreadable)},
    };
    for (const auto& c : cases) EXPECT_EQ(FileContents::read(folder.file(c.name), c.limit), c.expected) << c.name;
}

}  // namespace
}  // namespace vantora
