#include "base/Paths.h"
#include "settings/Settings.h"

#include "FsyncRecorder.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

namespace vantora {
namespace {

namespace fs = std::filesystem;
namespace FsyncRecorder = testing::FsyncRecorder;
using testing::ScratchFolder;

constexpr const char* windowsEditionFile =
    R"({"music_volume": "0.57", "sound_volume": 3, "menu_sounds": "false", "high_contrast": "yes", )"
    R"("text_size": 9, "speech_mode": "sapi", "speech_rate": 0, "speech_pitch": "11", "braille": false, "unknown": 1})";

constexpr const char* defaultFile = R"({
  "braille" : true,
  "fn_notice_given" : false,
  "high_contrast" : false,
  "high_contrast_chosen" : false,
  "menu_sounds" : true,
  "music_volume" : 0.35,
  "sound_volume" : 0.7,
  "speech_level" : "all",
  "speech_mode" : null,
  "speech_pitch" : 5,
  "speech_rate" : 5,
  "text_size" : 1
})";

constexpr const char* damagedMessage =
    "settings.json was damaged and could not be read. A copy was saved as settings.json.corrupt-1.";
constexpr const char* keptMessage =
    "settings.json was damaged and could not be read. It was left where it is, so changes to the settings will not "
    "be saved.";

class SettingsFile : public ::testing::Test {
protected:
    ScratchFolder folder;
    const std::string path = folder.file("settings.json");

    std::string defaults() const { return Settings(folder.file("none.json"), false).dictionary().dump(); }
};

TEST_F(SettingsFile, WindowsEditionValuesAreReadLeniently) {
    folder.write("settings.json", windowsEditionFile);
    const Settings settings(path);
    EXPECT_EQ(settings.musicVolume, 0.57);
    EXPECT_EQ(settings.soundVolume, 1.0);
    EXPECT_FALSE(settings.menuSounds);
    EXPECT_TRUE(settings.highContrast);
    EXPECT_EQ(settings.textSize, 3);
    EXPECT_EQ(settings.textSizeName(), "Extra large");
    EXPECT_EQ(settings.speechMode, "system");
    EXPECT_EQ(settings.speechRate, 1);
    EXPECT_EQ(settings.speechPitch, 10);
    EXPECT_FALSE(settings.braille);
    EXPECT_FALSE(settings.loadError);
}

TEST_F(SettingsFile, SavedValuesReloadExactlyAndUnknownKeysAreDropped) {
    folder.write("settings.json", windowsEditionFile);
    Settings settings(path);
    ASSERT_TRUE(settings.save());
    ASSERT_TRUE(settings.flush());
    const std::string text = ScratchFolder::read(path);
    EXPECT_NE(text.find("\n  \"music_volume\" : 0.57,\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("unknown"), std::string::npos);

    const Settings reloaded(path);
    EXPECT_EQ(reloaded.musicVolume, 0.57);
    EXPECT_EQ(reloaded.textSize, 3);
    EXPECT_EQ(reloaded.speechMode, "system");
    EXPECT_EQ(reloaded.dictionary(), settings.dictionary());
}

TEST_F(SettingsFile, DefaultsAreWrittenInTheFixedLayoutToTheSupportFolder) {
    Paths::setDataDirOverride(folder.file("support/Vantora"));
    Settings settings(Paths::settingsFile());
    Paths::setDataDirOverride("");
    EXPECT_EQ(settings.path, folder.file("support/Vantora/settings.json"));
    EXPECT_EQ(settings.loadOutcome(), Settings::LoadOutcome::noFile);
    EXPECT_FALSE(settings.loadError);
    ASSERT_TRUE(settings.save());
    ASSERT_TRUE(settings.flush());
    EXPECT_EQ(ScratchFolder::read(settings.path), defaultFile);
}

TEST_F(SettingsFile, EachKeyFallsBackOnItsOwn) {
    const struct {
        const char* file;
        const char* key;
        const char* written;
    } cases[] = {
        {R"({"text_size": 1e300, "speech_rate": 6})", "text_size", "1"},
        {R"({"speech_rate": -1e300, "text_size": 2})", "speech_rate", "5"},
        {R"({"text_size": 2.9})", "text_size", "2"},
        {R"({"text_size": -1})", "text_size", "0"},
        {R"({"speech_rate": "7"})", "speech_rate", "7"},
        {R"({"speech_rate": "7\n"})", "speech_rate", "5"},
        {R"({"speech_pitch": [7], "text_size": 3})", "text_size", "3"},
        {R"({"speech_level": "ALL"})", "speech_level", R"("all")"},
        {R"({"speech_level": "Essential"})", "speech_level", R"("all")"},
        {R"({"speech_level": "none"})", "speech_level", R"("none")"},
        {R"({"speech_level": 1})", "speech_level", R"("all")"},
        {R"({"speech_mode": "screen_reader"})", "speech_mode", R"("screen_reader")"},
        {R"({"speech_mode": "system"})", "speech_mode", R"("system")"},
        {R"({"speech_mode": "SAPI"})", "speech_mode", "null"},
        {R"({"speech_mode": 1})", "speech_mode", "null"},
        {R"({"music_volume": -0.2})", "music_volume", "0"},
        {R"({"music_volume": "0.571"})", "music_volume", "0.57"},
        {R"({"music_volume": {"level": 1}})", "music_volume", "0.35"},
        {R"({"sound_volume": true})", "sound_volume", "0.7"},
        {R"({"menu_sounds": "maybe"})", "menu_sounds", "true"},
        {R"({"high_contrast_chosen": 1})", "high_contrast_chosen", "true"},
        {R"({"fn_notice_given": "On"})", "fn_notice_given", "true"},
        {R"({"braille": 0})", "braille", "false"},
    };
    for (const auto& c : cases) {
        folder.write("settings.json", c.file);
        const Settings settings(path);
        EXPECT_EQ(settings.dictionary()[c.key].dump(), c.written) << c.file;
        EXPECT_FALSE(settings.loadError) << c.file;
    }
}

TEST_F(SettingsFile, VolumesAreWrittenAsExactTwoDecimalNumbers) {
    const struct {
        double volume;
        const char* written;
    } cases[] = {
        {0.57, "0.57"}, {0.5700000000000001, "0.57"}, {0.7, "0.7"},  {1, "1"},       {0, "0"},
        {0.1 + 0.2, "0.3"}, {0.355, "0.35"},         {0.005, "0.01"}, {0.999, "1"}, {-0.001, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Settings::twoPlaces(c.volume).dump(), c.written) << c.volume;
}

TEST_F(SettingsFile, ByteOrderMarkIsSkipped) {
    folder.write("settings.json", "\xEF\xBB\xBF{\"text_size\": 2}");
    const Settings settings(path);
    EXPECT_EQ(settings.textSize, 2);
    EXPECT_FALSE(settings.loadError);
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(SettingsFile, DamagedFileIsMovedAsideUntouched) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"only a byte order mark", "\xEF\xBB\xBF"},
        {"array", R"([{"text_size": 2}])"},
        {"bare string", R"("text_size")"},
        {"not json", "{not json"},
        {"number too large for a double", R"({"music_volume": 1e999})"},
        {"deep nesting", std::string(100000, '[')},
        {"larger than any settings file", "{" + std::string(2 * 1024 * 1024, ' ') + "}"},
    };
    for (const auto& [label, bytes] : cases) {
        ScratchFolder scratch;
        const std::string file = scratch.write("settings.json", bytes);
        const Settings settings(file);
        EXPECT_EQ(settings.loadError, damagedMessage) << label;
        EXPECT_EQ(ScratchFolder::read(file + ".corrupt-1"), bytes) << label;
        EXPECT_FALSE(fs::exists(file)) << label;
        EXPECT_EQ(settings.dictionary().dump(), defaults()) << label;
    }
}

TEST_F(SettingsFile, CopiesNeverReplaceEarlierCopies) {
    const struct {
        int takenNames;
        const char* message;
        const char* copy;
    } cases[] = {
        {2, "settings.json was damaged and could not be read. A copy was saved as settings.json.corrupt-3.",
         "settings.json.corrupt-3"},
        {99, keptMessage, "settings.json"},
    };
    for (const auto& c : cases) {
        ScratchFolder scratch;
        const std::string file = scratch.write("settings.json", "{not json");
        fs::create_directory(file + ".corrupt-1");
        for (int n = 2; n <= c.takenNames; ++n) scratch.write("settings.json.corrupt-" + std::to_string(n), "earlier");
        const Settings settings(file);
        EXPECT_EQ(settings.loadError, c.message);
        EXPECT_EQ(ScratchFolder::read(scratch.file(c.copy)), "{not json");
        EXPECT_EQ(ScratchFolder::read(scratch.file("settings.json.corrupt-2")), "earlier");
    }
}

// Something the user owns stands where the file belongs, in a way that
// cannot be read even as root.
enum class Unreadable { folder, pipe, danglingLink };

void placeUnreadable(Unreadable kind, const std::string& path) {
    switch (kind) {
        case Unreadable::folder: fs::create_directories(path + "/inside"); break;
        case Unreadable::pipe: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
        case Unreadable::danglingLink: fs::create_symlink("gone.json", path); break;
    }
}

// Whether the thing placeUnreadable put there is still there, unchanged.
bool stillUnreadable(Unreadable kind, const std::string& path) {
    std::error_code error;
    switch (kind) {
        case Unreadable::folder: return fs::is_directory(path + "/inside", error);
        case Unreadable::pipe: return fs::is_fifo(fs::symlink_status(path, error));
        case Unreadable::danglingLink: return fs::is_symlink(fs::symlink_status(path, error));
    }
    return false;
}

const struct {
    const char* label;
    Unreadable kind;
} unreadableCases[] = {
    {"a folder", Unreadable::folder},
    {"a named pipe", Unreadable::pipe},
    {"a link to nothing", Unreadable::danglingLink},
};

TEST_F(SettingsFile, FileThatCannotBeReadIsMovedAsideLikeADamagedOne) {
    for (const auto& c : unreadableCases) {
        ScratchFolder scratch;
        const std::string file = scratch.file("settings.json");
        placeUnreadable(c.kind, file);
        Settings settings(file);
        EXPECT_EQ(settings.loadError, damagedMessage) << c.label;
        EXPECT_EQ(settings.loadOutcome(), Settings::LoadOutcome::movedAside) << c.label;
        EXPECT_EQ(settings.dictionary().dump(), defaults()) << c.label;
        EXPECT_TRUE(stillUnreadable(c.kind, file + ".corrupt-1")) << c.label;

        settings.textSize = 3;
        EXPECT_TRUE(settings.save() && settings.flush()) << c.label;
        EXPECT_EQ(Settings(file).textSize, 3) << c.label;
        EXPECT_TRUE(stillUnreadable(c.kind, file + ".corrupt-1")) << c.label;
    }
}

TEST_F(SettingsFile, FileThatCannotBeReadNorMovedIsNeverSavedOver) {
    for (const auto& c : unreadableCases) {
        ScratchFolder scratch;
        const std::string file = scratch.file("settings.json");
        placeUnreadable(c.kind, file);
        for (int n = 1; n <= 99; ++n) scratch.write("settings.json.corrupt-" + std::to_string(n), "earlier");
        Settings settings(file);
        EXPECT_EQ(settings.loadError, keptMessage) << c.label;
        EXPECT_EQ(settings.loadOutcome(), Settings::LoadOutcome::keptInPlace) << c.label;
        EXPECT_FALSE(settings.saveError()) << c.label;

        settings.textSize = 3;
        EXPECT_FALSE(settings.save()) << c.label;
        EXPECT_FALSE(settings.flush()) << c.label;
        EXPECT_EQ(settings.saveError(),
                  "Could not save settings.json: the file there could not be read and is kept as it is")
            << c.label;
        EXPECT_EQ(settings.textSize, 3) << c.label;
        EXPECT_TRUE(stillUnreadable(c.kind, file)) << c.label;
    }
}

TEST_F(SettingsFile, DamagedFileThatCannotBeMovedIsNeverSavedOver) {
    folder.write("settings.json", "{not json");
    for (int n = 1; n <= 99; ++n) folder.write("settings.json.corrupt-" + std::to_string(n), "earlier");
    {
        Settings settings(path);
        EXPECT_EQ(settings.loadError, keptMessage);
        settings.musicVolume = 1;
        EXPECT_FALSE(settings.save());
    }
    EXPECT_EQ(ScratchFolder::read(path), "{not json");
}

TEST_F(SettingsFile, NoFileGivesDefaultsSilently) {
    const struct {
        const char* label;
        const char* obstacle;
        const char* file;
    } cases[] = {
        {"no file", nullptr, "settings.json"},
        {"no folder", nullptr, "support/settings.json"},
        {"a file where the folder belongs", "support", "support/settings.json"},
    };
    for (const auto& c : cases) {
        ScratchFolder scratch;
        if (c.obstacle != nullptr) scratch.write(c.obstacle, "");
        const Settings settings(scratch.file(c.file));
        EXPECT_FALSE(settings.loadError) << c.label;
        EXPECT_EQ(settings.loadOutcome(), Settings::LoadOutcome::noFile) << c.label;
        EXPECT_EQ(settings.dictionary().dump(), defaults()) << c.label;
    }
}

// Runs checks on a folder as a user whom permissions bind: here, or as root
// in a child process that gives the folder to nobody and becomes nobody. The
// folder must lie where nobody can reach it.
void asUserBoundByPermissions(const std::string& folder, const std::function<void()>& checks) {
    if (::geteuid() != 0) {
        checks();
        return;
    }
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr) << "there is no user nobody to run the checks as";
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    ASSERT_EQ(::chown(folder.c_str(), uid, gid), 0);
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        ASSERT_EQ(::lchown(entry.path().c_str(), uid, gid), 0) << entry.path();
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
        if (dropped) checks();
        std::fflush(nullptr);
        ::_exit(!dropped ? 2 : ::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the checks run as nobody failed (wait status " << status << ", 2: could not become nobody)";
}

// Where a user other than root can reach a scratch folder.
std::string reachableParent() { return ::geteuid() == 0 ? "/tmp" : ""; }

TEST_F(SettingsFile, FileWithoutReadPermissionIsMovedAside) {
    const ScratchFolder reachable(reachableParent());
    const std::string path = reachable.write("settings.json", R"({"text_size": 3})");
    asUserBoundByPermissions(reachable.path(), [&] {
        fs::permissions(path, fs::perms::none);
        const Settings settings(path);
        EXPECT_EQ(settings.loadError, damagedMessage);
        EXPECT_EQ(settings.textSize, 1);
        fs::permissions(path + ".corrupt-1", fs::perms::owner_read);
        EXPECT_EQ(ScratchFolder::read(path + ".corrupt-1"), R"({"text_size": 3})");
    });
}

TEST_F(SettingsFile, FileInAFolderThatCannotBeChangedIsNeverSavedOver) {
    const ScratchFolder reachable(reachableParent());
    const std::string path = reachable.write("settings.json", R"({"text_size": 3})");
    asUserBoundByPermissions(reachable.path(), [&] {
        fs::permissions(path, fs::perms::none);
        fs::permissions(reachable.path(), fs::perms::owner_read | fs::perms::owner_exec);
        Settings settings(path);
        EXPECT_EQ(settings.loadError, keptMessage);
        EXPECT_FALSE(settings.save());
        fs::permissions(reachable.path(), fs::perms::owner_all);
        fs::permissions(path, fs::perms::owner_read);
        EXPECT_EQ(ScratchFolder::read(path), R"({"text_size": 3})");
    });
}

TEST_F(SettingsFile, FailedSaveKeepsValuesAndALaterSaveClearsTheError) {
    const struct {
        const char* obstacle;
        const char* file;
        const char* error;
    } cases[] = {
        {"blocker", "blocker/settings.json", "Could not save settings.json: Not a directory"},
        {"settings.json/inside", "settings.json", "Could not save settings.json: Is a directory"},
    };
    for (const auto& c : cases) {
        ScratchFolder scratch;
        scratch.write(c.obstacle, "");
        Settings settings(scratch.file(c.file), false);
        settings.musicVolume = 0.5;
        settings.save();
        EXPECT_FALSE(settings.flush());
        EXPECT_EQ(settings.saveError(), c.error);
        EXPECT_EQ(settings.musicVolume, 0.5);

        fs::remove_all(scratch.file(c.obstacle));
        fs::remove_all(scratch.file("settings.json"));
        EXPECT_TRUE(settings.save());
        EXPECT_TRUE(settings.flush());
        EXPECT_FALSE(settings.saveError());
        EXPECT_EQ(Settings(scratch.file(c.file)).musicVolume, 0.5);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(fs::path(scratch.file(c.file)).parent_path())) {
            names.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(names, std::vector<std::string>{"settings.json"}) << "no temporary file is left behind";
    }
}

TEST_F(SettingsFile, SavesLeaveTheDiskToAnotherThreadAndDestructionWaitsForTheLast) {
    FsyncRecorder::start();
    {
        Settings settings(path, false);
        for (int rate = 1; rate <= 10; ++rate) {
            settings.speechRate = rate;
            settings.save();
        }
    }
    const auto flushers = FsyncRecorder::stop();
    EXPECT_FALSE(flushers.empty()) << "the file is flushed to disk";
    EXPECT_EQ(std::ranges::count(flushers, std::this_thread::get_id()), 0) << "the saving thread waited for the disk";
    EXPECT_EQ(Settings(path).speechRate, 10);
}

TEST_F(SettingsFile, LeftoversOfInterruptedSavesAreRemovedOnLoad) {
    for (const bool withFile : {true, false}) {
        ScratchFolder scratch;
        if (withFile) scratch.write("settings.json", R"({"text_size": 2})");
        scratch.write("settings.json.tmp-a1B2c3", R"({"text_s)");
        scratch.write("settings.json.tmp-Zz9_x0", "");
        const Settings settings(scratch.file("settings.json"));
        EXPECT_EQ(settings.textSize, withFile ? 2 : 1);
        EXPECT_FALSE(settings.loadError);
        EXPECT_FALSE(fs::exists(scratch.file("settings.json.tmp-a1B2c3"))) << withFile;
        EXPECT_FALSE(fs::exists(scratch.file("settings.json.tmp-Zz9_x0"))) << withFile;
    }
}

}  // namespace
}  // namespace vantora
