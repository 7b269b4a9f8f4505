#include "update/UpdatePrograms.h"

#include "ProgramProcesses.h"
#include "base/Identity.h"
#include "base/Words.h"
#include "shell/CrashLog.h"
#include "shell/ShellTexts.h"
#include "lifecycle/UpdateTexts.h"
#include "support/TestKeys.h"
#include "update/Messages.h"
#include "update/io/BundleSignature.h"
#include "update/io/Download.h"
#include "update/io/SwapRecord.h"
#include "wording/SayEntries.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vantora {
namespace {

namespace fs = std::filesystem;
using testing::accessibleTree;
using testing::run;
using testing::waitFor;

// The running program speaks with the default words of this platform.
const Words& spoken = Words::of(Words::defaultProfile);

const std::string mainMenuLine = "Vantora. Main menu. Browse by region. 1 of 8.";

// Liveness bounds: a loaded two-core machine, sanitizers, a 20 MB archive.
constexpr int startBound = 60000;
constexpr int stepBound = 30000;
constexpr int installBound = 90000;

std::string readWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool holdsADownload(const std::string& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(AppUpdate::downloadFolderPrefix)) return true;
    }
    return false;
}

// The program and its resources in folder, which is not named like a bundle.
bool layOutProgramIn(const std::string& folder, const std::string& scratch) {
    const std::string bundle = testing::makeBundle(scratch, testing::programOfVersion("2.1.0"), false);
    std::error_code error;
    fs::create_directories(fs::path(folder).parent_path(), error);
    fs::rename(bundle, folder, error);
    return !bundle.empty() && !error;
}

// Root can give a program a private view of the folders (a mount namespace
// of its own), so a test can show it /opt or a read-only folder without
// touching the machine's.
bool privateMountsAvailable() {
    return ::geteuid() == 0 && QProcess::execute("unshare", {"--mount", "true"}) == 0;
}

// The arguments of unshare that bind source over target, read-only when
// asked, then run the program.
QStringList withMount(const std::string& source, const std::string& target, bool readOnly,
                      const std::string& program) {
    const QString options = readOnly ? "--bind -o ro" : "--bind";
    return {"--mount", "sh", "-c", "mount " + options + " \"$0\" \"$1\" && exec \"$2\"",
            QString::fromStdString(source), QString::fromStdString(target), QString::fromStdString(program)};
}

std::string offerLine(const std::string& newVersion, const std::string& current) {
    return UpdateTexts::hasUpdate(C::appName) + " " + UpdateTexts::versionAvailable(newVersion, current) + " " +
           std::string(UpdateTexts::chooseUpdateSpoken);
}

// The real program offered 9.9.9 by the local feed: heard through the
// private speech-dispatcher, driven by xdotool, its dialogs read by a real
// AT-SPI client. Each test is a user of its own (home, runtime folder,
// support folder, temporary folder), and every process it starts is killed
// at its end.
class UpdateFlowProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(user.problem(), "");
        ASSERT_EQ(user.publish("9.9.9"), "");
    }

    std::string installedBundle() {
        const std::string bundle = testing::makeBundle(user.applications(), testing::programOfVersion("2.1.0"), false);
        EXPECT_FALSE(bundle.empty());
        return bundle;
    }

    std::vector<std::string> said() { return user.speech().saidTexts(); }
    std::size_t count(const std::string& text) {
        const auto lines = said();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), text));
    }
    std::size_t indexOf(const std::string& text) {
        const auto lines = said();
        return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), text) - lines.begin());
    }
    bool heard(const std::string& text, int milliseconds = stepBound) {
        return waitFor([&] { return count(text) > 0; }, milliseconds);
    }
    std::size_t countContaining(const std::string& part) {
        const auto lines = said();
        return static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; }));
    }
    // Presses the keys, then waits until a new line holding part is heard.
    bool keysThenHear(const QStringList& names, const std::string& part) {
        const std::size_t before = countContaining(part);
        keys(names);
        return waitFor([&] { return countContaining(part) > before; }, stepBound);
    }
    void keys(const QStringList& names) { run("xdotool", QStringList{"key", "--delay", "150"} + names); }

    std::vector<std::string> windowsOf(qint64 pid) {
        const std::string found = run("xdotool", {"search", "--all", "--onlyvisible", "--pid", QString::number(pid),
                                                  "--name", "."});
        std::vector<std::string> windows;
        for (std::size_t start = 0; start < found.size();) {
            const std::size_t end = std::min(found.find('\n', start), found.size());
            if (end > start) windows.push_back(found.substr(start, end - start));
            start = end + 1;
        }
        return windows;
    }

    // Starts the program of the bundle, waits for its main menu and gives
    // its window the keyboard.
    QProcess& startAndFocus(const std::string& bundle) { return startAndFocusProgram(bundle + "/vantora"); }
    QProcess& startAndFocusProgram(const std::string& path, const QStringList& arguments = {}) {
        const std::size_t before = count(mainMenuLine);
        QProcess& program = user.start(path, arguments);
        EXPECT_TRUE(waitFor([&] { return count(mainMenuLine) > before; }, startBound)) << path;
        focusMainWindow(program.processId());
        return program;
    }
    void focusMainWindow(qint64 pid) {
        EXPECT_TRUE(waitFor([&] { return !windowsOf(pid).empty(); }, stepBound));
        const auto windows = windowsOf(pid);
        ASSERT_FALSE(windows.empty());
        mainWindow = windows.front();
        run("xdotool", {"windowfocus", "--sync", QString::fromStdString(mainWindow)});
    }

    // Help, then its last row, "Check for updates", then Return.
    void askForACheck() {
        ASSERT_TRUE(keysThenHear({"F1"}, "Help and about"));
        ASSERT_TRUE(keysThenHear({"End"}, "Check for updates"));
        keys({"Return"});
    }

    // The read-only "Message" text of a dialog holds the keyboard focus and
    // begins with the text (the tree shows 80 characters of it).
    bool dialogShows(const std::string& text) {
        const std::string start = text.substr(0, 80);
        return waitFor(
            [&] {
                const auto tree = accessibleTree();
                return std::any_of(tree.begin(), tree.end(), [&](const std::string& line) {
                    return line.find("|text|" + std::string(UpdateTexts::messageName) + "|" + start) !=
                               std::string::npos &&
                           line.find("focused") != std::string::npos;
                });
            },
            stepBound);
    }

    // Return in the dialog's Message text presses its default button.
    void pressDefaultButton(qint64 pid) {
        const auto windows = windowsOf(pid);
        const auto dialog = std::find_if(windows.begin(), windows.end(), [&](const auto& w) { return w != mainWindow; });
        ASSERT_NE(dialog, windows.end());
        run("xdotool", {"windowfocus", "--sync", QString::fromStdString(*dialog)});
        keys({"Return"});
    }

    // From the check to the Update button pressed in the offer.
    void acceptTheOffer(QProcess& program) {
        askForACheck();
        ASSERT_TRUE(heard(offerLine("9.9.9", "2.1.0")));
        ASSERT_TRUE(dialogShows(UpdateTexts::hasUpdate(C::appName)));
        pressDefaultButton(program.processId());
    }

    // What the Applications folder holds, by name.
    std::vector<std::string> applicationsHolds() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(user.applications())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Once the update has settled, only the bundle is left, and no record.
    bool settled() {
        return waitFor([&] {
            return applicationsHolds() == std::vector<std::string>{"Vantora.app"} &&
                   !fs::exists(user.supportFolder() + "/" + AppUpdate::swapRecordFileName);
        }, stepBound);
    }

    // The path the local server logs for one of its addresses.
    std::string pathOf(const std::string& url) { return url.substr(user.server().url("").size()); }
    bool stillRunning(QProcess& program) { return !program.waitForFinished(2000); }

    testing::UpdateUser user;
    std::string mainWindow;
};

TEST_F(UpdateFlowProgramTest, AnInstalledCopyHearsTheOfferAndUpdateReplacesItAndStartsTheNewVersion) {
    const std::string bundle = installedBundle();
    QProcess& old = startAndFocus(bundle);
    const std::string offer = offerLine("9.9.9", "2.1.0");
    askForACheck();
    ASSERT_TRUE(heard(offer)) << offer;
    ASSERT_TRUE(dialogShows(UpdateTexts::hasUpdate(C::appName)));
    pressDefaultButton(old.processId());

    const std::string installing = UpdateTexts::installing(C::appName);
    ASSERT_TRUE(heard(std::string(UpdateTexts::downloading)));
    ASSERT_TRUE(heard(installing, installBound));
    // The archive went once it was unpacked.
    EXPECT_FALSE(holdsADownload(user.temporaryFolder()));
    ASSERT_TRUE(old.waitForFinished(stepBound));
    EXPECT_EQ(old.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(old.exitCode(), 0);
    EXPECT_LT(indexOf(offer), indexOf(std::string(UpdateTexts::downloading)));
    EXPECT_LT(indexOf(std::string(UpdateTexts::downloading)), indexOf(installing));

    // The installed folder now holds the signed 9.9.9, which starts by itself.
    const std::string installedProgram = bundle + "/vantora";
    EXPECT_EQ(readWhole(installedProgram), readWhole(user.root() + "/release-9.9.9/Vantora.app/vantora"));
    EXPECT_TRUE(AppUpdate::BundleSignature::verify(bundle, {AppUpdate::testing::keyFor(AppUpdate::testing::trustedSeed)}));
    ASSERT_TRUE(waitFor([&] { return count(mainMenuLine) == 2; }, startBound));
    std::vector<pid_t> running;
    ASSERT_TRUE(waitFor([&] {
        running = testing::processesUnder(bundle);
        return running.size() == 1;
    }, stepBound));
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(running.front()) + "/exe").string(), installedProgram);
    const std::string environment = readWhole("/proc/" + std::to_string(running.front()) + "/environ");
    EXPECT_NE(environment.find(std::string(C::relaunchedVariable) + "=1"), std::string::npos);
    // Having run normally, the new copy lets the old one go.
    EXPECT_TRUE(settled());

    // It says it is 9.9.9, and a check finds it up to date.
    focusMainWindow(running.front());
    std::string about = Say::about();
    const std::string built = "version " + std::string(C::appVersion);
    about.replace(about.find(built), built.size(), "version 9.9.9");
    ASSERT_TRUE(keysThenHear({"F1"}, "Help and about"));
    ASSERT_TRUE(keysThenHear({"End", "Up"}, "About this app"));
    keys({"Return"});
    EXPECT_TRUE(heard(about)) << about;
    keys({"Down", "Return"});
    EXPECT_TRUE(heard(UpdateTexts::upToDate(C::appName) + " " + UpdateTexts::newestOne("9.9.9")));
    // The old copy quit quietly and cleanly: no goodbye, and no crash notice from the new one.
    EXPECT_EQ(count(std::string(ShellTexts::goodbye)), 0u);
    EXPECT_EQ(count(CrashLog::notice(spoken)), 0u);
}

TEST_F(UpdateFlowProgramTest, ACopyOutsideTheApplicationsFoldersSaysItIsNotInstalledAndDownloadsNothing) {
    const std::string bundle = testing::makeBundle(user.home() + "/Downloads", testing::programOfVersion("2.1.0"), false);
    QProcess& program = startAndFocus(bundle);
    askForACheck();
    ASSERT_TRUE(heard(offerLine("9.9.9", "2.1.0")));
    ASSERT_TRUE(dialogShows(UpdateTexts::hasUpdate(C::appName)));
    pressDefaultButton(program.processId());

    const std::string notInstalled = AppUpdate::Text::notInstalledCopy(spoken, "9.9.9", C::webSiteName());
    ASSERT_TRUE(heard(notInstalled)) << notInstalled;
    EXPECT_TRUE(dialogShows(notInstalled));
    EXPECT_TRUE(stillRunning(program));
    const auto requests = user.server().requests();
    EXPECT_EQ(requests, std::vector<std::string>{pathOf(user.feed())});
    EXPECT_FALSE(holdsADownload(user.temporaryFolder()));
    EXPECT_EQ(count(std::string(UpdateTexts::downloading)), 0u);
}

TEST_F(UpdateFlowProgramTest, ATamperedArchiveEndsInTheUnfinishedDownloadDialogAndLeavesTheInstalledCopy) {
    const std::string archive = user.server().folder() + "/Vantora-9.9.9.zip";
    std::string bytes = readWhole(archive);
    ASSERT_FALSE(bytes.empty());
    bytes[bytes.size() / 2] ^= 0x01;
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;

    const std::string bundle = installedBundle();
    const std::string before = readWhole(bundle + "/vantora");
    QProcess& program = startAndFocus(bundle);
    askForACheck();
    ASSERT_TRUE(heard(offerLine("9.9.9", "2.1.0")));
    ASSERT_TRUE(dialogShows(UpdateTexts::hasUpdate(C::appName)));
    pressDefaultButton(program.processId());

    const std::string unfinished = std::string(UpdateTexts::downloadUnfinished) + std::string(AppUpdate::Text::checksumMismatch);
    ASSERT_TRUE(heard(unfinished, installBound)) << unfinished;
    EXPECT_TRUE(dialogShows(unfinished));
    EXPECT_LT(indexOf(std::string(UpdateTexts::downloading)), indexOf(unfinished));
    const auto requests = user.server().requests();
    EXPECT_EQ(requests, (std::vector<std::string>{pathOf(user.feed()), pathOf(user.archiveURL("9.9.9"))}));
    EXPECT_TRUE(stillRunning(program));
    EXPECT_EQ(readWhole(bundle + "/vantora"), before);
    EXPECT_FALSE(fs::exists(bundle + ".replace"));
    EXPECT_FALSE(fs::exists(user.supportFolder() + "/update-staging"));
    EXPECT_FALSE(holdsADownload(user.temporaryFolder()));
}

TEST_F(UpdateFlowProgramTest, ASecondCheckWhileOneRunsSaysStillChecking) {
    // A feed that trickles a byte every 0.2 seconds keeps the first check running.
    user.setFeed(user.server().url("/stall"));
    const std::string bundle = installedBundle();
    QProcess& program = startAndFocus(bundle);
    askForACheck();
    ASSERT_TRUE(heard(std::string(UpdateTexts::checking)));
    keys({"Return"});
    ASSERT_TRUE(heard(std::string(UpdateTexts::stillChecking)));
    EXPECT_LT(indexOf(std::string(UpdateTexts::checking)), indexOf(std::string(UpdateTexts::stillChecking)));
    EXPECT_EQ(count(std::string(UpdateTexts::checking)), 1u);
    const auto requests = user.server().requests();
    EXPECT_EQ(requests, std::vector<std::string>{"/stall"});
    EXPECT_TRUE(stillRunning(program));
}


// The locations of a program that is not the bundle in an applications
// folder: a folder shared with other programs, and a checkout built under
// /opt. Accepting the update says the copy is not installed, nothing is
// downloaded, and every file beside the program stays, also after another
// start.
TEST_F(UpdateFlowProgramTest, AProgramOutsideAVantoraBundleIsNotInstalledAndTheFilesBesideItStay) {
    struct Location {
        std::string folder;      // where the program and its resources lie
        std::string seenAs;      // the program's path as it sees it
        QStringList through;     // started through unshare when not empty
    };
    const std::string optTree = user.root() + "/opt";
    std::vector<Location> locations = {
        {user.applications() + "/Tools", user.applications() + "/Tools/vantora", {}},
    };
    if (privateMountsAvailable()) {
        locations.push_back({optTree + "/vantora/build", "/opt/vantora/build/vantora",
                             withMount(optTree, "/opt", false, "/opt/vantora/build/vantora")});
    } else {
        std::cerr << "Not as root, or no private mounts: the build folder under /opt is not tried.\n";
    }
    const std::string notInstalled = AppUpdate::Text::notInstalledCopy(spoken, "9.9.9", C::webSiteName());
    for (const auto& location : locations) {
        SCOPED_TRACE(location.seenAs);
        ASSERT_TRUE(layOutProgramIn(location.folder, user.root() + "/layout"));
        const std::string sentinel = location.folder + "/other-program";
        const std::string neighbour = fs::path(location.folder).parent_path().string() + "/Other.app/keep";
        std::ofstream(sentinel) << "another program";
        fs::create_directories(fs::path(neighbour).parent_path());
        std::ofstream(neighbour) << "another bundle";
        const std::string program = readWhole(location.folder + "/vantora");
        const auto start = [&]() -> QProcess& {
            return location.through.empty() ? startAndFocusProgram(location.seenAs)
                                            : startAndFocusProgram("unshare", location.through);
        };

        QProcess& first = start();
        const std::size_t toldBefore = count(notInstalled);
        askForACheck();
        ASSERT_TRUE(dialogShows(UpdateTexts::hasUpdate(C::appName)));
        pressDefaultButton(first.processId());
        ASSERT_TRUE(waitFor([&] { return count(notInstalled) > toldBefore; }, stepBound)) << notInstalled;
        EXPECT_TRUE(dialogShows(notInstalled));
        EXPECT_TRUE(stillRunning(first));
        const auto requests = user.server().requests();
        EXPECT_EQ(std::count(requests.begin(), requests.end(), pathOf(user.archiveURL("9.9.9"))), 0);
        EXPECT_FALSE(holdsADownload(user.temporaryFolder()));
        user.killAll();

        EXPECT_TRUE(stillRunning(start()));
        user.killAll();
        EXPECT_EQ(readWhole(sentinel), "another program");
        EXPECT_EQ(readWhole(neighbour), "another bundle");
        EXPECT_EQ(readWhole(location.folder + "/vantora"), program);
        EXPECT_FALSE(fs::exists(location.folder + ".replace"));
    }
}

// The bundle in ~/Applications, where this user cannot change the folder
// (read-only to the program) or others can: the program says why it will not
// replace itself, and nothing is downloaded.
TEST_F(UpdateFlowProgramTest, AnInstallFolderThisUserCannotChangeOrOthersCanDownloadsNothing) {
    const std::string bundle = installedBundle();
    const std::string program = readWhole(bundle + "/vantora");
    const std::string applications = user.applications();
    struct Case {
        std::string name;
        mode_t mode;
        bool readOnlyMount;
        std::string text;
    };
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_TRUE(privateMountsAvailable()) << "root without private mounts cannot make a folder it may not change";
    }
    const Case cases[] = {
        {"cannot change", asRoot ? mode_t(0755) : mode_t(0555), asRoot, UpdateTexts::forEveryUser("9.9.9")},
        {"others can change", 0777, false, std::string(UpdateTexts::writableByOthers)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::chmod(applications.c_str(), c.mode);
        QProcess& running = c.readOnlyMount
                                ? startAndFocusProgram("unshare", withMount(applications, applications, true,
                                                                            bundle + "/vantora"))
                                : startAndFocus(bundle);
        askForACheck();
        ASSERT_TRUE(dialogShows(UpdateTexts::hasUpdate(C::appName)));
        pressDefaultButton(running.processId());
        ASSERT_TRUE(heard(c.text)) << c.text;
        EXPECT_TRUE(dialogShows(c.text));
        EXPECT_TRUE(stillRunning(running));
        const auto requests = user.server().requests();
        EXPECT_EQ(std::count(requests.begin(), requests.end(), pathOf(user.archiveURL("9.9.9"))), 0);
        EXPECT_FALSE(holdsADownload(user.temporaryFolder()));
        EXPECT_EQ(count(std::string(UpdateTexts::downloading)), 0u);
        user.killAll();
        ::chmod(applications.c_str(), 0755);
        EXPECT_EQ(readWhole(bundle + "/vantora"), program);
    }
}

// The install stopped as a power cut would, right after each rename it
// makes (the staging record, the swap record, the swap itself): a start of
// the installed path then finds a working copy, and what the install left is
// cleared.
TEST_F(UpdateFlowProgramTest, AnInstallStoppedAfterAnyRenameLeavesACopyThatStarts) {
    const std::string oldProgram = readWhole(testing::programOfVersion("2.1.0"));
    const std::string newProgram = readWhole(user.root() + "/release-9.9.9/Vantora.app/vantora");
    const auto installedVersion = [&](const std::string& bundle) {
        const std::string program = readWhole(bundle + "/vantora");
        return program == oldProgram ? "2.1.0" : program == newProgram ? "9.9.9" : "none";
    };
    const std::string shownAfter[] = {"2.1.0", "2.1.0", "9.9.9"};
    const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    for (int renames = 1; renames <= 3; ++renames) {
        SCOPED_TRACE("stopped after rename " + std::to_string(renames));
        user.killAll();
        fs::remove_all(user.applications());
        const std::string bundle = installedBundle();
        user.setVariable("LD_PRELOAD", VANTORA_KILL_AFTER_RENAME);
        user.setVariable("VANTORA_TEST_KILL_AFTER_RENAME", QString::number(renames));
        user.setVariable("VANTORA_TEST_KILL_RENAME_ENDINGS", "/Vantora.app:/" + QString(AppUpdate::swapRecordFileName));
        user.setVariable("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
        QProcess& old = startAndFocus(bundle);
        for (const char* name : {"LD_PRELOAD", "VANTORA_TEST_KILL_AFTER_RENAME", "VANTORA_TEST_KILL_RENAME_ENDINGS"}) {
            user.setVariable(name, "");
        }
        user.setVariable("ASAN_OPTIONS", asan);
        acceptTheOffer(old);
        ASSERT_TRUE(old.waitForFinished(installBound));
        EXPECT_EQ(old.exitStatus(), QProcess::CrashExit);

        EXPECT_EQ(installedVersion(bundle), shownAfter[renames - 1]);
        startAndFocus(bundle);
        EXPECT_TRUE(settled());
        EXPECT_EQ(installedVersion(bundle), shownAfter[renames - 1]);
    }
}

// A release that cannot open its entries file: its first start puts the old
// copy back and starts it, and the old copy says the update was undone.
TEST_F(UpdateFlowProgramTest, ANewReleaseThatCannotStartIsUndoneAndTheOldCopySaysSo) {
    fs::remove_all(user.root() + "/release-9.9.9");
    ASSERT_EQ(user.publish("9.9.9", [](const std::string& bundle) { fs::remove(bundle + "/states.json"); }), "");
    const std::string bundle = installedBundle();
    const std::string before = readWhole(bundle + "/vantora");
    QProcess& old = startAndFocus(bundle);
    acceptTheOffer(old);
    ASSERT_TRUE(heard(UpdateTexts::installing(C::appName), installBound));
    ASSERT_TRUE(old.waitForFinished(stepBound));

    const std::string undone = UpdateTexts::updateUndone("9.9.9", C::appName, "2.1.0");
    ASSERT_TRUE(heard(undone, startBound)) << undone;
    EXPECT_EQ(count(mainMenuLine), 2u);
    EXPECT_LT(indexOf(mainMenuLine), indexOf(undone));
    EXPECT_TRUE(readWhole(bundle + "/vantora") == before);
    EXPECT_TRUE(settled());
    std::vector<pid_t> running = testing::processesUnder(bundle);
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(running.front()) + "/exe").string(), bundle + "/vantora");
    EXPECT_EQ(count(CrashLog::notice(spoken)), 0u);
}

// At start only the leftovers the program recorded go, and only once the
// window is up: a folder named like the bundle plus ".replace" stays.
TEST_F(UpdateFlowProgramTest, AStartLeavesAFolderItDidNotRecord) {
    const std::string bundle = installedBundle();
    const std::string sentinel = bundle + ".replace/someone's notes.txt";
    fs::create_directories(bundle + ".replace");
    std::ofstream(sentinel) << "keep me";
    const std::string download = user.temporaryFolder() + "/" + std::string(AppUpdate::downloadFolderPrefix) + "0A1B2C3D";
    fs::create_directories(download);
    std::ofstream(download + "/Vantora-1.0.zip") << "old archive";
    startAndFocus(bundle);
    ASSERT_TRUE(waitFor([&] { return !fs::exists(download); }, stepBound));
    EXPECT_EQ(readWhole(sentinel), "keep me");
}

}  // namespace
}  // namespace vantora
