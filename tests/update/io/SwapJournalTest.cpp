#include "update/io/SwapJournal.h"
#include "update/io/Replace.h"

#include "BundleMaker.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vantora::AppUpdate {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using vantora::testing::ScratchFolder;
using Kind = AtStart::Kind;

// An installed copy of 2.1.0, a support folder with the swap's record, and
// the steps of an update to 9.9.9 taken one at a time.
class SwapJournalTest : public ::testing::Test {
protected:
    std::string version(const std::string& bundle) { return readFile(bundle + "/states.json"); }
    std::string oldOne() const { return "{\"version\": \"old\"}"; }
    std::string newOne() const { return "{\"version\": \"new\"}"; }

    void stage() {
        const auto made = beginStaging(record, target);
        ASSERT_TRUE(made);
        staging = made->path;
        staged = makeBundle(staging + "/9.9.9", "new");
    }
    void swap() {
        const auto swapped = swapRecorded(record, target, staged, "2.1.0", "9.9.9");
        ASSERT_TRUE(swapped) << swapped.error().sentence;
    }
    AtStart::Kind start() { return recoverAtStart(record, target).kind; }
    SwapRecord::State state() { return readSwapRecord(record).value().state; }
    bool leftNothing() {
        return !fs::exists(staging) && !fs::exists(record) &&
               std::distance(fs::directory_iterator(applications), fs::directory_iterator()) == 1;
    }

    ScratchFolder scratch;
    const std::string applications = scratch.path() + "/Applications";
    const std::string target = makeBundle(applications, "old");
    const std::string record = scratch.path() + "/support/update-swap";
    std::string staging;
    std::string staged;

    void SetUp() override { fs::create_directories(scratch.path() + "/support"); }
};

TEST_F(SwapJournalTest, ANewCopyThatRunsNormallyKeepsTheOldOneUntilItConfirms) {
    stage();
    swap();
    EXPECT_EQ(version(target), newOne());
    EXPECT_EQ(start(), Kind::trying);
    EXPECT_EQ(state(), SwapRecord::State::trying);
    // Until it confirms, the old copy stays wherever the sweep runs.
    sweepAfterSwap(record);
    EXPECT_EQ(version(staged), oldOne());
    confirmSwap(record, target);
    EXPECT_EQ(start(), Kind::none);
    sweepAfterSwap(record);
    EXPECT_EQ(version(target), newOne());
    EXPECT_TRUE(leftNothing());
}

// Each moment a power cut or a kill may stop the install, and what the next
// start of the installed path then runs: the old copy or the new one, and
// nothing is left once the sweep has run.
TEST_F(SwapJournalTest, AnInstallCutAtAnyStepLeavesAWorkingCopy) {
    struct Cut {
        const char* after;
        std::function<void()> steps;
        Kind kind;
        std::string copy;
    };
    const Cut cuts[] = {
        {"staging", [this] { stage(); }, Kind::none, oldOne()},
        {"recording the swap",
         [this] {
             stage();
             SwapRecord pending = readSwapRecord(record).value();
             pending.state = SwapRecord::State::pending;
             pending.target = target;
             pending.oldCopy = identify(target).value();
             pending.newCopy = identify(staged).value();
             writeSwapRecord(record, pending);
         },
         Kind::none, oldOne()},
        {"the swap",
         [this] {
             stage();
             swap();
         },
         Kind::trying, newOne()},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.after);
        fs::remove_all(applications);
        makeBundle(applications, "old");
        cut.steps();
        EXPECT_EQ(start(), cut.kind);
        EXPECT_EQ(version(target), cut.copy);
        if (cut.kind == Kind::trying) confirmSwap(record, target);
        sweepAfterSwap(record);
        EXPECT_TRUE(leftNothing());
        EXPECT_EQ(version(target), cut.copy);
    }
}

TEST_F(SwapJournalTest, ANewCopyThatFailsPutsTheOldOneBackWhichThenSaysSo) {
    stage();
    swap();
    ASSERT_EQ(start(), Kind::trying);
    ASSERT_TRUE(undoSwap(record, target));
    EXPECT_EQ(version(target), oldOne());
    const AtStart old = recoverAtStart(record, target);
    EXPECT_EQ(old.kind, Kind::undone);
    EXPECT_EQ(old.oldVersion, "2.1.0");
    EXPECT_EQ(old.newVersion, "9.9.9");
    sweepAfterSwap(record);
    EXPECT_TRUE(leftNothing());
    EXPECT_EQ(start(), Kind::none);
    EXPECT_FALSE(undoSwap(record, target));
}

// The new copy started once and ended without confirming (it crashed): the
// next start puts the old copy back and hands over to it.
TEST_F(SwapJournalTest, AStartAfterANewCopyCrashedPutsTheOldOneBack) {
    stage();
    swap();
    ASSERT_EQ(start(), Kind::trying);
    EXPECT_EQ(start(), Kind::restartOld);
    EXPECT_EQ(version(target), oldOne());
    EXPECT_EQ(start(), Kind::undone);
    sweepAfterSwap(record);
    EXPECT_TRUE(leftNothing());
    // A kill between putting the old copy back and recording it ends the same.
    stage();
    swap();
    ASSERT_EQ(start(), Kind::trying);
    ASSERT_FALSE(exchangeFolders(staged, target));
    EXPECT_EQ(state(), SwapRecord::State::trying);
    EXPECT_EQ(start(), Kind::undone);
    sweepAfterSwap(record);
    EXPECT_TRUE(leftNothing());
}

// A confirmed copy is never rolled back, and a copy elsewhere (a build
// sharing the support folder) neither confirms nor undoes another's update.
TEST_F(SwapJournalTest, AHealthyCopyOrAnotherCopyIsNeverRolledBack) {
    stage();
    swap();
    const std::string elsewhere = makeBundle(scratch.path() + "/build", "dev");
    EXPECT_EQ(recoverAtStart(record, elsewhere).kind, Kind::none);
    EXPECT_FALSE(undoSwap(record, elsewhere));
    confirmSwap(record, elsewhere);
    EXPECT_EQ(state(), SwapRecord::State::pending);
    ASSERT_EQ(start(), Kind::trying);
    confirmSwap(record, target);
    EXPECT_EQ(start(), Kind::none);
    EXPECT_FALSE(undoSwap(record, target));
    EXPECT_EQ(version(target), newOne());
}

// Only the recorded folders go, and only while they are the very folders
// recorded: a folder named like the bundle plus ".replace" and a folder made
// since at a recorded path both stay.
TEST_F(SwapJournalTest, TheSweepRemovesOnlyTheFoldersRecorded) {
    const std::string replaceLike = makeBundle(applications, "someone else's", "Vantora.app.replace");
    stage();
    fs::remove_all(staging);
    writeFile(staging + "/keep", "not ours any more");
    sweepAfterSwap(record);
    EXPECT_EQ(readFile(staging + "/keep"), "not ours any more");
    EXPECT_TRUE(fs::exists(replaceLike + "/vantora"));
    EXPECT_FALSE(fs::exists(record));

    // A link put at the recorded path is not followed.
    fs::remove_all(staging);
    stage();
    const std::string real = staging;
    const std::string moved = scratch.path() + "/moved";
    fs::rename(real, moved);
    fs::create_directory_symlink(moved, real);
    sweepAfterSwap(record);
    EXPECT_TRUE(fs::exists(moved + "/9.9.9/Vantora.app/vantora"));
    EXPECT_TRUE(fs::exists(replaceLike + "/vantora"));
}

TEST_F(SwapJournalTest, ARecordThatIsMalformedOrTooLargeIsNoRecord) {
    stage();
    swap();
    const std::string whole = readFile(record);
    ASSERT_TRUE(readSwapRecord(record));
    const std::string cases[] = {
        "",
        whole.substr(0, whole.size() - 1),
        "state sideways\n" + whole.substr(whole.find('\n') + 1),
        whole.substr(0, whole.find("old ")),
        "state pending\nstaging x 1 1 /a\n",
        "state staged\nstaging 1 1 1\n",
        "state staged\nstaging 1 1 /a\n",
        whole + std::string(20000, 'x') + "\n",
    };
    for (const std::string& text : cases) {
        writeFile(record, text);
        EXPECT_FALSE(readSwapRecord(record)) << text;
        EXPECT_EQ(start(), Kind::none);
    }
    EXPECT_EQ(version(target), newOne());
    SwapRecord lineBreak;
    lineBreak.staging = {"/a\nstate confirmed", 1, 1, 1};
    EXPECT_FALSE(writeSwapRecord(record, lineBreak));
}

}  // namespace
}  // namespace vantora::AppUpdate
