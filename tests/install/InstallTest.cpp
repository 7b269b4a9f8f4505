// cmake --install into scratch prefixes: the bundle's exact contents, where
// the desktop files land, and the desktop's own validators on them.
#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace vantora {
namespace {

namespace fs = std::filesystem;

constexpr const char* bundleID = VANTORA_BUNDLE_ID;

// Installs the build into prefix with the given HOME (and XDG_DATA_HOME and
// DESTDIR when not empty); returns cmake's exit status.
int install(const std::string& prefix, const std::string& home, const std::string& xdgDataHome = "",
            const std::string& destDir = "") {
    std::string environment = "env -u XDG_DATA_HOME -u DESTDIR HOME='" + home + "'";
    if (!xdgDataHome.empty()) environment += " XDG_DATA_HOME='" + xdgDataHome + "'";
    if (!destDir.empty()) environment += " DESTDIR='" + destDir + "'";
    return testing::runProgram(VANTORA_CMAKE, "--install '" VANTORA_BUILD_DIR "' --prefix '" + prefix + "' >/dev/null",
                               environment)
        .exitStatus;
}

std::set<std::string> filesUnder(const std::string& root) {
    std::set<std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (!item.is_directory()) files.insert(fs::relative(item.path(), root).generic_string());
    }
    return files;
}

std::set<std::string> desktopFiles() {
    const std::string id = bundleID;
    return {"applications/" + id + ".desktop", "metainfo/" + id + ".metainfo.xml",
            "icons/hicolor/scalable/apps/" + id + ".svg"};
}

std::string desktopEntry(const std::string& dataDir) {
    return testing::ScratchFolder::read(dataDir + "/applications/" + bundleID + ".desktop");
}

TEST(Install, LaysOutTheSelfContainedBundle) {
    testing::ScratchFolder scratch;
    const std::string prefix = scratch.file("prefix");
    ASSERT_EQ(install(prefix, scratch.file("home")), 0);

    std::set<std::string> expected{"vantora", "vantora-aac.so", "vantora-ffmpeg.so", "vantora-window.so",
                                   "states.json"};
    for (const auto& sound : fs::directory_iterator(VANTORA_RESOURCE_SOURCE_DIR "/sounds")) {
        expected.insert("sounds/" + sound.path().filename().string());
    }
    EXPECT_EQ(filesUnder(prefix + "/Vantora.app"), expected);
    const auto program = fs::status(prefix + "/Vantora.app/vantora").permissions();
    EXPECT_NE(program & fs::perms::others_exec, fs::perms::none);
    EXPECT_EQ(testing::ScratchFolder::read(prefix + "/Vantora.app/states.json"),
              testing::ScratchFolder::read(VANTORA_RESOURCE_SOURCE_DIR "/states.json"));
    EXPECT_EQ(filesUnder(prefix + "/share"), desktopFiles());
}

TEST(Install, TheDesktopEntryStartsTheInstalledProgram) {
    testing::ScratchFolder scratch;
    const std::string prefix = scratch.file("with space");
    ASSERT_EQ(install(prefix, scratch.file("home")), 0);
    const std::string entry = desktopEntry(prefix + "/share");
    EXPECT_NE(entry.find("\nExec=\"" + prefix + "/Vantora.app/vantora\"\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nTryExec=" + prefix + "/Vantora.app/vantora\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find(std::string("\nIcon=") + bundleID + "\n"), std::string::npos) << entry;
}

TEST(Install, ACopyInTheHomeFolderGetsTheUsersDesktopFiles) {
    testing::ScratchFolder scratch;
    const std::string home = scratch.file("home");
    struct Case {
        std::string xdgDataHome;
        std::string dataDir;
    };
    const Case cases[] = {{"", home + "/.local/share"}, {scratch.file("xdg"), scratch.file("xdg")}};
    for (const auto& c : cases) {
        fs::remove_all(home);
        ASSERT_EQ(install(home + "/Applications", home, c.xdgDataHome), 0);
        EXPECT_TRUE(fs::is_regular_file(home + "/Applications/Vantora.app/vantora"));
        EXPECT_EQ(filesUnder(c.dataDir), desktopFiles()) << c.dataDir;
        EXPECT_NE(desktopEntry(c.dataDir).find("\nExec=\"" + home + "/Applications/Vantora.app/vantora\"\n"),
                  std::string::npos);
        EXPECT_FALSE(fs::exists(home + "/Applications/share"));
    }
}

TEST(Install, ACopyUnderOptGetsDesktopFilesForEveryUser) {
    testing::ScratchFolder scratch;
    const std::string stage = scratch.file("stage");
    ASSERT_EQ(install("/opt", scratch.file("home"), "", stage), 0);
    EXPECT_TRUE(fs::is_regular_file(stage + "/opt/Vantora.app/vantora"));
    EXPECT_EQ(filesUnder(stage + "/usr/local/share"), desktopFiles());
    EXPECT_NE(desktopEntry(stage + "/usr/local/share").find("\nExec=\"/opt/Vantora.app/vantora\"\n"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(stage + "/opt/share"));
}

TEST(Install, ReplacesAnEarlierCopyWhole) {
    testing::ScratchFolder scratch;
    const std::string bundle = scratch.file("prefix/Vantora.app");
    fs::create_directories(bundle + "/_CodeSignature");
    scratch.write("prefix/Vantora.app/_CodeSignature/listing.json", "{}");
    scratch.write("prefix/Vantora.app/left-over.txt", "old");
    ASSERT_EQ(install(scratch.file("prefix"), scratch.file("home")), 0);
    EXPECT_FALSE(fs::exists(bundle + "/_CodeSignature"));
    EXPECT_FALSE(fs::exists(bundle + "/left-over.txt"));
    EXPECT_TRUE(fs::is_regular_file(bundle + "/vantora"));
}

TEST(Install, TheDesktopFilesPassTheDesktopsValidators) {
    testing::ScratchFolder scratch;
    const std::string data = scratch.file("prefix/share");
    ASSERT_EQ(install(scratch.file("prefix"), scratch.file("home")), 0);
    const auto entry = testing::runProgram("desktop-file-validate",
                                           "'" + data + "/applications/" + bundleID + ".desktop' 2>&1");
    EXPECT_EQ(entry.exitStatus, 0);
    EXPECT_EQ(entry.output, "");
    const auto metainfo = testing::runProgram(
        "appstreamcli", "validate --no-net '" + data + "/metainfo/" + bundleID + ".metainfo.xml' 2>&1");
    EXPECT_EQ(metainfo.exitStatus, 0) << metainfo.output;
    const std::string icon = testing::ScratchFolder::read(data + "/icons/hicolor/scalable/apps/" + bundleID + ".svg");
    EXPECT_NE(icon.find("<svg"), std::string::npos);
}

}  // namespace
}  // namespace vantora
