#include "base/AtomicFile.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace vantora {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

TEST(AtomicFile, ReplacesTheWholeFile) {
    ScratchFolder folder;
    const std::string path = folder.write("file.txt", "an older and longer text");
    ASSERT_TRUE(AtomicFile::write(path, "new"));
    EXPECT_EQ(ScratchFolder::read(path), "new");
    ASSERT_TRUE(AtomicFile::write(path, std::string("\0binary\0", 8)));
    EXPECT_EQ(ScratchFolder::read(path), std::string("\0binary\0", 8));
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"file.txt"});
}

TEST(AtomicFile, TheFileHasTheModeAskedForWhateverTheUmask) {
    ScratchFolder folder;
    const mode_t before = ::umask(077);
    const std::string shared = folder.file("shared.json");
    const std::string own = folder.file("own.json");
    const bool written = AtomicFile::write(shared, "x", 0644) && AtomicFile::write(own, "x");
    ::umask(022);
    const bool rewritten = AtomicFile::write(shared, "y", 0644) && AtomicFile::write(own, "y");
    ::umask(before);
    ASSERT_TRUE(written && rewritten);
    EXPECT_EQ(fs::status(shared).permissions(), fs::perms(0644));
    EXPECT_EQ(fs::status(own).permissions(), fs::perms(0600));
}

TEST(AtomicFile, FailureLeavesEverythingAsItWas) {
    const struct {
        const char* target;
        std::errc error;
    } cases[] = {
        {"missing/file.txt", std::errc::no_such_file_or_directory},
        {"plain/file.txt", std::errc::not_a_directory},
        {"folder", std::errc::is_a_directory},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        folder.write("plain", "kept");
        folder.write("folder/inside", "kept");
        const auto written = AtomicFile::write(folder.file(c.target), "new");
        ASSERT_FALSE(written) << c.target;
        EXPECT_EQ(written.error(), c.error) << c.target;
        EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"folder", "plain"})) << c.target;
        EXPECT_EQ(ScratchFolder::read(folder.file("plain")), "kept");
        EXPECT_EQ(ScratchFolder::read(folder.file("folder/inside")), "kept");
    }
}

TEST(AtomicFile, LeftoversOfInterruptedWritesAreRemovedAndNothingElse) {
    ScratchFolder folder;
    const std::string path = folder.write("file.txt", "kept");
    for (const char* leftover : {"file.txt.tmp-a1B2c3", "file.txt.tmp-XXXXXX"}) folder.write(leftover, "part");
    const std::vector<std::string> others = {
        "file.txt.tmp-a1B2c",  "file.txt.tmp-a1B2c3d", "other.txt.tmp-a1B2c3",
        "file.txt.tmp-a1B2c3.x", "xfile.txt.tmp-a1B2c3",
    };
    for (const auto& name : others) folder.write(name, "kept");
    fs::create_directory(folder.file("file.txt.tmp-folder"));
    fs::create_symlink("file.txt", folder.file("file.txt.tmp-linked"));

    AtomicFile::removeLeftovers(path);
    std::vector<std::string> expected = others;
    expected.insert(expected.end(), {"file.txt", "file.txt.tmp-folder", "file.txt.tmp-linked"});
    std::ranges::sort(expected);
    EXPECT_EQ(namesIn(folder.path()), expected);
    EXPECT_EQ(ScratchFolder::read(path), "kept");

    AtomicFile::removeLeftovers(folder.file("missing/file.txt"));
}

}  // namespace
}  // namespace vantora
