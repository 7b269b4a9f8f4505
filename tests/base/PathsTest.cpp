#include "base/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
    EXPECT_TRUE(Paths::ensureDataDir());
    EXPECT_TRUE(fs::is_directory(scratch / "a" / "b"));

    // A file where the folder or one of its parents belongs: nothing is
    // created, nothing is thrown and the file is left as it was.
    std::ofstream(scratch / "file") << "x";
    for (const fs::path& blocked : {scratch / "file", scratch / "file" / "below"}) {
        Paths::setDataDirOverride(blocked.string());
        bool usable = true;
        EXPECT_NO_THROW(usable = Paths::ensureDataDir()) << blocked;
        EXPECT_FALSE(usable) << blocked;
        std::error_code error;
        EXPECT_TRUE(fs::is_regular_file(scratch / "file", error)) << blocked;
        std::ifstream in(scratch / "file");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "x") << blocked;
    }
}

mode_t permissionsOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The support folder is this user's alone. One that others could reach is
// made private; one that is a link or belongs to someone else is no support
// folder at all, and nothing is kept anywhere.
TEST_F(PathsTest, TheSupportFolderIsPrivateOrNone) {
    const fs::path own = scratch / "own";
    fs::create_directories(own);
    ::chmod(own.c_str(), 0755);
    const fs::path link = scratch / "link";
    fs::create_directory_symlink(own, link);
    const fs::path foreign = scratch / "foreign";
    fs::create_directories(foreign);
    ::chmod(foreign.c_str(), 0777);
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        EXPECT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    }
    struct Case {
        fs::path folder;
        bool usable;
    };
    for (const Case& c : {Case{scratch / "new" / "Vantora", true}, Case{own, true}, Case{link, false},
                          Case{foreign, !asRoot}}) {
        SCOPED_TRACE(c.folder);
        Paths::setDataDirOverride(c.folder.string());
        EXPECT_EQ(Paths::ensureDataDir(), c.usable);
        if (c.usable) {
            EXPECT_EQ(permissionsOf(c.folder), 0700u);
            EXPECT_EQ(Paths::settingsFile(), (c.folder / "settings.json").string());
        } else {
            EXPECT_EQ(Paths::dataDir(), "");
            for (const std::string& file : {Paths::settingsFile(), Paths::runningMarker(), Paths::crashLog(),
                                            Paths::windowFrameFile(), Paths::userSounds()})
                EXPECT_EQ(file, "");
        }
    }
    EXPECT_EQ(permissionsOf(foreign), asRoot ? 0777u : 0700u);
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
