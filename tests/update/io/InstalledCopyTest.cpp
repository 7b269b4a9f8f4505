#include "update/io/InstalledCopy.h"
#include "update/io/ReplaceRights.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vantora::AppUpdate {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

TEST(InstalledCopy, OnlyTheBundleInOptOrInTheRealApplicationsFolderOfTheHomeIsInstalled) {
    struct Case {
        const char* program;
        bool installed;
    };
    const Case cases[] = {
        {"/opt/Vantora.app/vantora", true},
        {"/home/ann/Applications/Vantora.app/vantora", true},
        // A checkout built under /opt, and a folder the copy shares with other programs.
        {"/opt/vantora/build/vantora", false},
        {"/home/ann/Applications/Tools/vantora", false},
        {"/opt/vantora", false},
        {"/home/ann/Applications/vantora", false},
        {"/opt/Vantora.app/build/vantora", false},
        {"/home/ann/Applications/Vantora.app/bin/vantora", false},
        {"/opt/Other.app/vantora", false},
        {"/opt/Vantora.app/vantora-old", false},
        {"/opt/Vantora.app.replace/vantora", false},
        {"/usr/local/opt/Vantora.app/vantora", false},
        {"/optional/Vantora.app/vantora", false},
        {"/Applications/Vantora.app/vantora", false},
        {"/home/ann/Downloads/Vantora.app/vantora", false},
        {"/home/ann/ApplicationsX/Vantora.app/vantora", false},
        {"/home/bob/Applications/Vantora.app/vantora", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isInstalledProgram(c.program, "/home/ann/Applications"), c.installed) << c.program;
    }
    EXPECT_FALSE(isInstalledProgram("/home/ann/Applications/Vantora.app/vantora", ""));
    EXPECT_FALSE(isInstalledProgram("/Vantora.app/vantora", ""));
}

// Folders in a scratch home, some reached through symbolic links.
TEST(InstalledCopy, TheRunningCopyIsJudgedByTheRealPathOfItsProgram) {
    const ScratchFolder scratch;
    const std::string root = fs::canonical(scratch.path()).string();
    const std::string home = root + "/home";
    const std::string bundle = scratch.write("home/Applications/Vantora.app/vantora", "program");
    const std::string tools = scratch.write("home/Applications/Tools/vantora", "program");
    const std::string build = scratch.write("home/src/build/vantora", "program");
    const std::string elsewhere = scratch.write("elsewhere/Vantora.app/vantora", "program");
    fs::create_directories(root + "/home/bin");
    fs::create_symlink(bundle, root + "/home/bin/vantora");
    fs::create_symlink(tools, root + "/home/bin/tools-vantora");
    fs::create_directories(root + "/other/Applications");
    fs::create_symlink(root + "/src-build-link", root + "/other/Applications/Vantora.app");
    fs::create_symlink(root + "/home/src/build", root + "/src-build-link");
    // A home whose applications folder is a link to another disk.
    const std::string linkedHome = root + "/linked";
    fs::create_directories(linkedHome);
    fs::create_symlink(root + "/elsewhere", linkedHome + "/Applications");

    struct Case {
        std::string program;
        std::string home;
        bool installed;
        std::string bundle;
    };
    const Case cases[] = {
        {bundle, home, true, root + "/home/Applications/Vantora.app"},
        {root + "/home/bin/vantora", home, true, root + "/home/Applications/Vantora.app"},
        {root + "/home/./Applications/../Applications/Vantora.app/vantora", home, true,
         root + "/home/Applications/Vantora.app"},
        {tools, home, false, root + "/home/Applications/Tools"},
        {root + "/home/bin/tools-vantora", home, false, root + "/home/Applications/Tools"},
        {build, home, false, root + "/home/src/build"},
        // A bundle name that is only a link to a build folder.
        {root + "/other/Applications/Vantora.app/vantora", root + "/other", false, root + "/home/src/build"},
        {elsewhere, linkedHome, true, root + "/elsewhere/Vantora.app"},
        {linkedHome + "/Applications/Vantora.app/vantora", linkedHome, true, root + "/elsewhere/Vantora.app"},
        {elsewhere, home, false, root + "/elsewhere/Vantora.app"},
        {bundle, "", false, root + "/home/Applications/Vantora.app"},
        {root + "/home/Applications/Vantora.app/missing", home, false, ""},
    };
    for (const auto& c : cases) {
        const RunningCopy copy = RunningCopy::at(c.program, c.home);
        EXPECT_EQ(copy.installed, c.installed) << c.program << " in " << c.home;
        EXPECT_EQ(copy.bundle, c.bundle) << c.program;
    }
    EXPECT_EQ(fs::path(RunningCopy::ofThisProcess(home).program), fs::canonical("/proc/self/exe"));
}

TEST(ReplaceRights, TheFactsDecideInOrder) {
    const std::vector<mode_t> safe = {S_IFDIR | 0755, S_IFDIR | 0755, S_IFDIR | 0700, S_IFDIR | 01777,
                                      S_IFDIR | 0755};
    const auto with = [&](std::size_t index, mode_t mode) {
        auto modes = safe;
        modes[index] = S_IFDIR | mode;
        return modes;
    };
    using R = Replaceability;
    struct Case {
        ReplaceFacts facts;
        R expected;
    };
    const Case cases[] = {
        {{.installed = true, .parentWritable = true, .folderModes = safe}, R::replaceable},
        {{.installed = false, .parentWritable = true, .folderModes = safe}, R::notInstalled},
        {{.installed = false, .packageListed = true, .rootWithOtherHome = true, .folderModes = with(0, 0777)},
         R::notInstalled},
        {{.installed = true, .packageListed = true, .parentWritable = true, .folderModes = safe}, R::packageManaged},
        {{.installed = true, .packageListed = true, .rootWithOtherHome = true, .folderModes = safe}, R::packageManaged},
        {{.installed = true, .rootWithOtherHome = true, .parentWritable = true, .folderModes = safe},
         R::rootWithOtherHome},
        {{.installed = true, .parentWritable = false, .folderModes = safe}, R::forEveryUser},
        {{.installed = true, .parentWritable = true, .folderModes = {}}, R::forEveryUser},
        // Others who can change the bundle or any folder above it.
        {{.installed = true, .parentWritable = true, .folderModes = with(0, 0757)}, R::writableByOthers},
        {{.installed = true, .parentWritable = true, .folderModes = with(1, 0777)}, R::writableByOthers},
        {{.installed = true, .parentWritable = true, .folderModes = with(1, 0775)}, R::writableByOthers},
        {{.installed = true, .parentWritable = true, .folderModes = with(2, 0770)}, R::writableByOthers},
        {{.installed = true, .parentWritable = true, .folderModes = with(4, 0757)}, R::writableByOthers},
        {{.installed = true, .parentWritable = false, .folderModes = with(3, 0777)}, R::writableByOthers},
        // The sticky bit keeps others from moving what is not theirs.
        {{.installed = true, .parentWritable = true, .folderModes = with(1, 01777)}, R::replaceable},
        {{.installed = true, .parentWritable = true, .folderModes = with(1, 01775)}, R::replaceable},
        {{.installed = true, .parentWritable = true, .folderModes = with(0, 0555)}, R::replaceable},
    };
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        EXPECT_EQ(judge(cases[index].facts), cases[index].expected) << "case " << index;
    }

    EXPECT_FALSE(rootWithOtherHome(0, 0, false));
    EXPECT_TRUE(rootWithOtherHome(0, 1000, false));
    EXPECT_TRUE(rootWithOtherHome(0, 0, true));
    EXPECT_TRUE(rootWithOtherHome(0, static_cast<uid_t>(-1), false));
    EXPECT_FALSE(rootWithOtherHome(1000, 1000, true));
    EXPECT_FALSE(rootWithOtherHome(1000, 0, false));

    EXPECT_TRUE(trustedPackageList(0, S_IFREG | 0644));
    EXPECT_TRUE(trustedPackageList(0, S_IFREG | 0444));
    EXPECT_FALSE(trustedPackageList(1000, S_IFREG | 0644));
    EXPECT_FALSE(trustedPackageList(0, S_IFREG | 0664));
    EXPECT_FALSE(trustedPackageList(0, S_IFREG | 0646));
    EXPECT_FALSE(trustedPackageList(0, S_IFLNK | 0777));
    EXPECT_FALSE(trustedPackageList(0, S_IFDIR | 0755));
}

// Sets an environment variable for the life of the object.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) before = old;
        if (value != nullptr) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~EnvironmentVariable() {
        if (before) ::setenv(name, before->c_str(), 1);
        else ::unsetenv(name);
    }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const char* name;
    std::optional<std::string> before;
};

constexpr const char* packageList = "/.\n/opt\n/opt/Vantora.app\n/opt/Vantora.app/vantora\n"
                                    "/opt/Vantora.app/states.json\n/usr/share/applications/vantora.desktop\n";

TEST(ReplaceRights, ThePackageListCountsOnlyWhenRootOwnsItAndNamesTheProgram) {
    const ScratchFolder info;
    const std::string list = info.write("vantora.list", packageList);
    const std::string program = "/opt/Vantora.app/vantora";
    ::chmod(list.c_str(), 0644);
    const bool asRoot = ::geteuid() == 0;
    EXPECT_EQ(packageLists(info.path(), program), asRoot);
    EXPECT_FALSE(packageLists(info.path(), "/opt/Vantora.app/vantor"));
    EXPECT_FALSE(packageLists(info.path(), "/opt/Vantora.app/vantora/"));
    EXPECT_FALSE(packageLists(info.path() + "/missing", program));
    ::chmod(list.c_str(), 0664);
    EXPECT_FALSE(packageLists(info.path(), program));
    ::chmod(list.c_str(), 0646);
    EXPECT_FALSE(packageLists(info.path(), program));

    // Another package's list, or a link to a list, says nothing.
    const ScratchFolder other;
    const std::string renamed = other.write("vantora-tools.list", packageList);
    ::chmod(renamed.c_str(), 0644);
    EXPECT_FALSE(packageLists(other.path(), program));
    fs::create_symlink(renamed, other.file("vantora.list"));
    EXPECT_FALSE(packageLists(other.path(), program));

    if (asRoot) {
        ::chmod(list.c_str(), 0644);
        ASSERT_EQ(::chown(list.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(packageLists(info.path(), program));
    }
}

// A copy laid out in a scratch home: the bundle's folders as this user finds them.
class ReplaceRightsOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        program = scratch.write("home/Applications/Vantora.app/vantora", "program");
        ::chmod(home().c_str(), 0755);
        ::chmod(applications().c_str(), 0755);
        ::chmod(bundle().c_str(), 0755);
    }
    std::string home() const { return scratch.file("home"); }
    std::string applications() const { return scratch.file("home/Applications"); }
    std::string bundle() const { return scratch.file("home/Applications/Vantora.app"); }
    Replaceability now(const std::string& info = "/nonexistent") {
        return replaceability(RunningCopy::at(program, home()), home(), info);
    }

    ScratchFolder scratch;
    std::string program;
    EnvironmentVariable noSudo{"SUDO_USER", nullptr};
};

TEST_F(ReplaceRightsOnDisk, OnlyAFolderThisUserAloneCanChangeIsReplaced) {
    ASSERT_EQ(now(), Replaceability::replaceable);
    const struct {
        std::string folder;
        mode_t mode;
        Replaceability expected;
    } cases[] = {
        {applications(), 0777, Replaceability::writableByOthers},
        {applications(), 0775, Replaceability::writableByOthers},
        {applications(), 01777, Replaceability::replaceable},
        {bundle(), 0777, Replaceability::writableByOthers},
        {home(), 0757, Replaceability::writableByOthers},
        {scratch.path(), 0777, Replaceability::writableByOthers},
    };
    for (const auto& c : cases) {
        ::chmod(c.folder.c_str(), c.mode);
        EXPECT_EQ(now(), c.expected) << c.folder << " " << std::oct << c.mode;
        ::chmod(c.folder.c_str(), c.folder == scratch.path() ? 0700 : 0755);
    }
    EXPECT_EQ(now(), Replaceability::replaceable);
    // Root may write anywhere; for anyone else a folder without write permission is not theirs to change.
    if (::geteuid() != 0) {
        ::chmod(applications().c_str(), 0555);
        EXPECT_EQ(now(), Replaceability::forEveryUser);
        ::chmod(applications().c_str(), 0755);
    }
}

TEST_F(ReplaceRightsOnDisk, RootWithAnotherUsersHomeAndAPackagedCopyDoNotReplaceThemselves) {
    if (::geteuid() != 0) {
        EnvironmentVariable sudo("SUDO_USER", "ann");
        EXPECT_EQ(now(), Replaceability::replaceable);
        return;
    }
    {
        EnvironmentVariable sudo("SUDO_USER", "ann");
        EXPECT_EQ(now(), Replaceability::rootWithOtherHome);
    }
    ASSERT_EQ(::chown(home().c_str(), 65534, 65534), 0);
    EXPECT_EQ(now(), Replaceability::rootWithOtherHome);
    ASSERT_EQ(::chown(home().c_str(), 0, 0), 0);
    EXPECT_EQ(now(), Replaceability::replaceable);

    // The package's list names this very program.
    const ScratchFolder info;
    const std::string list = info.write("vantora.list", fs::canonical(program).string() + "\n");
    ::chmod(list.c_str(), 0644);
    EXPECT_EQ(now(info.path()), Replaceability::packageManaged);
}

}  // namespace
}  // namespace vantora::AppUpdate
