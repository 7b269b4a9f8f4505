#include "base/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <gtest/gtest.h>

namespace vantora {
namespace {

namespace fs = std::filesystem;

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = fs::temp_directory_path() / ("vantora-paths-" + std::to_string(::getpid()));
        fs::create_directories(scratch);
    }
    void TearDown() override {
        Paths::setDataDirOverride("");
        Paths::setResourceDirOverride("");
        fs::remove_all(scratch);
    }
    fs::path scratch;
};

TEST_F(PathsTest, OverrideMovesEveryFileOfTheSupportFolder) {
    Paths::setDataDirOverride(scratch.string());
    EXPECT_EQ(Paths::dataDir(), scratch.string());
    EXPECT_EQ(Paths::settingsFile(), (scratch / "settings.json").string());
    EXPECT_EQ(Paths::crashLog(), (scratch / "crash.log").string());
    EXPECT_EQ(Paths::runningMarker(), (scratch / "running.marker").string());
    EXPECT_EQ(Paths::userSounds(), (scratch / "sounds").string());
    EXPECT_EQ(Paths::lastCheckFile(), (scratch / "last_app_check.json").string());
    EXPECT_EQ(Paths::windowFrameFile(), (scratch / "window_frame.json").string());
}

TEST_F(PathsTest, DefaultFolderIsTheXdgDataFolderPlusTheProgramName) {
    ::setenv("XDG_DATA_HOME", "/srv/data/", 1);
    EXPECT_EQ(Paths::dataDir(), "/srv/data/Vantora");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(Paths::dataDir(), "/home/someone/.local/share/Vantora");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Paths::dataDir(), "/home/someone/.local/share/Vantora");
}

TEST_F(PathsTest, EnsureDataDirCreatesParentsAndIgnoresFailures) {
    Paths::setDataDirOverride((scratch / "a" / "b").string());
    Paths::ensureDataDir();
    EXPECT_TRUE(fs::is_directory(scratch / "a" / "b"));

    // A file where the folder or one of its parents belongs: nothing is
    // created, nothing is thrown and the file is left as it was.
    std::ofstream(scratch / "file") << "x";
    for (const fs::path& blocked : {scratch / "file", scratch / "file" / "below"}) {
        Paths::setDataDirOverride(blocked.string());
        EXPECT_NO_THROW(Paths::ensureDataDir()) << blocked;
        std::error_code error;
        EXPECT_TRUE(fs::is_regular_file(scratch / "file", error)) << blocked;
        std::ifstream in(scratch / "file");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "x") << blocked;
    }
}

TEST_F(PathsTest, ResourcesAreFoundByNameOnly) {
    std::ofstream(scratch / "states.json") << "{}";
    Paths::setResourceDirOverride(scratch.string());
    EXPECT_EQ(Paths::resource("states.json"), (scratch / "states.json").string());
    EXPECT_EQ(Paths::resource("missing.json"), std::nullopt);
    EXPECT_EQ(Paths::resource("../states.json"), std::nullopt);
    EXPECT_EQ(Paths::resource(""), std::nullopt);
    EXPECT_EQ(Paths::bundledSounds(), (scratch / "sounds").string());
}

TEST(PathsJoin, OneSeparatorBetweenComponents) {
    EXPECT_EQ(Paths::join("/a/", "/b/"), "/a/b");
    EXPECT_EQ(Paths::join("/", "b"), "/b");
    EXPECT_EQ(Paths::join("a", ""), "a");
    EXPECT_EQ(Paths::join("", "b"), "b");
}

}  // namespace
}  // namespace vantora
