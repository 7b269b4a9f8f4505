#include "shell/CrashLog.h"

#include "base/Paths.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>
#include <sstream>
#include <tuple>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace vantora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ScratchFolder;

const Words& mac = Words::of(Words::Profile::mac);
const Words& pc = Words::of(Words::Profile::linuxDesktop);

// 2024-05-01 13:05:09 UTC.
const std::chrono::system_clock::time_point mayDay{1714568709s};
constexpr const char* mayDayHeader = "Vantora 2.1.0 did not close cleanly. Noticed 2024-05-01 13:05:09 +0000.\n";
const std::regex headerLine(R"(Vantora 2\.1\.0 did not close cleanly\. Noticed \d{4}-\d\d-\d\d \d\d:\d\d:\d\d \+0000\.)");
const std::regex dateLine(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \+0000)");

class CrashLogFiles : public ::testing::Test {
protected:
    ScratchFolder folder;
    void SetUp() override { Paths::setDataDirOverride(folder.file("Vantora")); Paths::ensureDataDir(); }
    void TearDown() override { Paths::setDataDirOverride(""); }

    static std::string crashLog() { return ScratchFolder::read(Paths::crashLog()); }
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// Runs the child program to its end, or until it says it is ready and is
// then killed.
int runChild(const std::string& dataDir, const char* mode) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::execl(CRASH_LOG_CHILD, CRASH_LOG_CHILD, dataDir.c_str(), mode, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    char ready[6];
    if (std::string_view(mode) == "wait" && ::read(pipeEnds[0], ready, sizeof ready) > 0) ::kill(pid, SIGKILL);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

TEST_F(CrashLogFiles, MarkerLifecycle) {
    EXPECT_FALSE(CrashLog::begin(mac)) << "first run ever";
    EXPECT_EQ(ScratchFolder::read(Paths::runningMarker()), std::to_string(::getpid()) + "\n");
    CrashLog::end();
    EXPECT_FALSE(fs::exists(Paths::runningMarker()));
    EXPECT_FALSE(CrashLog::begin(mac)) << "after a normal end";
    EXPECT_TRUE(CrashLog::begin(mac)) << "with a marker left behind";
    EXPECT_TRUE(fs::exists(Paths::runningMarker()));
    CrashLog::end();
    CrashLog::end();
}

TEST_F(CrashLogFiles, ReportCollectedAtTheNextStart) {
    const auto hoursAgo = [](int hours) { return fs::file_time_type::clock::now() - std::chrono::hours(hours); };
    const struct {
        const char* label;
        std::vector<std::tuple<const char*, const char*, int>> reports;  // name, content, hours old
        const char* earlierLog;
        std::string expected;
        const Words& words = mac;
    } cases[] = {
        {"no report, no log", {}, nullptr, std::string(mayDayHeader) + "macOS wrote no crash report for it.\n"},
        {"no report, no log, in the Linux words",
         {},
         nullptr,
         std::string(mayDayHeader) +
             "No system crash report was gathered for it; the system journal, shown by journalctl, may say more.\n",
         pc},
        {"reports of other programs only",
         {{"Other_2024.crash", "other", 1}, {"vantora.crash", "lower case", 1}},
         nullptr,
         std::string(mayDayHeader) + "macOS wrote no crash report for it.\n"},
        {"the exception record stays under the header", {}, "record\n", std::string(mayDayHeader) + "\nrecord\n"},
        {"the newer of two reports",
         {{"Vantora_old.ips", "old report", 5}, {"Vantora_new.ips", "new report", 1}},
         "record\n",
         std::string(mayDayHeader) + "Crash report: Vantora_new.ips\n\nnew report"},
        {"a report that is not UTF-8 is passed over",
         {{"Vantora_bad.ips", "\xC0\xAF", 1}},
         "record\n",
         std::string(mayDayHeader) + "\nrecord\n"},
    };
    for (const auto& c : cases) {
        ScratchFolder reports;
        fs::remove(Paths::crashLog());
        for (const auto& [name, content, hours] : c.reports) {
            fs::last_write_time(reports.write(name, content), hoursAgo(hours));
        }
        if (c.earlierLog != nullptr) folder.write("Vantora/crash.log", c.earlierLog);
        CrashLog::collectReport(reports.path(), mayDay, c.words);
        EXPECT_EQ(crashLog(), c.expected) << c.label;
    }
}

TEST_F(CrashLogFiles, NothingIsWrittenWhenTheReportFolderCannotBeListed) {
    folder.write("Vantora/crash.log", "record\n");
    CrashLog::collectReport(folder.file("no such folder"), mayDay, mac);
    EXPECT_EQ(crashLog(), "record\n");
}

TEST_F(CrashLogFiles, UncaughtExceptionIsRecordedAndReportedAtTheNextStart) {
    const struct {
        const char* mode;
        const char* nameAndReason;
        const char* thrower;
    } cases[] = {
        {"runtime-error", "std::runtime_error: the child gave up \xEF\xBF\xBD", "vantora::crashchild::throwRuntimeError()"},
        {"number", "int: ", "vantora::crashchild::throwNumber()"},
    };
    for (const auto& c : cases) {
        const int status = runChild(Paths::dataDir(), c.mode);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << c.mode;
        const std::string record = crashLog();
        const auto recordLines = lines(record);
        ASSERT_GE(recordLines.size(), 3u) << record;
        EXPECT_TRUE(std::regex_match(recordLines[0], dateLine)) << record;
        EXPECT_EQ(recordLines[1], c.nameAndReason);
        EXPECT_NE(record.find(c.thrower), std::string::npos) << record;
        EXPECT_TRUE(record.ends_with("\n"));

        EXPECT_TRUE(CrashLog::begin(mac)) << c.mode;
        const std::string report = crashLog();
        const auto header = report.substr(0, report.find('\n'));
        EXPECT_TRUE(std::regex_match(header, headerLine)) << report;
        EXPECT_EQ(report.substr(header.size()), "\n\n" + record);
        CrashLog::end();
    }
}

TEST_F(CrashLogFiles, KilledAndCleanRunsAtTheNextStart) {
    const struct {
        const char* mode;
        bool noticed;
    } cases[] = {{"wait", true}, {"clean", false}};
    for (const auto& c : cases) {
        fs::remove(Paths::crashLog());
        const int status = runChild(Paths::dataDir(), c.mode);
        EXPECT_EQ(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, c.noticed) << c.mode;
        EXPECT_EQ(CrashLog::begin(mac), c.noticed) << c.mode;
        const auto report = lines(crashLog());
        if (c.noticed) {
            ASSERT_EQ(report.size(), 2u) << crashLog();
            EXPECT_TRUE(std::regex_match(report[0], headerLine)) << report[0];
            EXPECT_EQ(report[1], "macOS wrote no crash report for it.");
        } else {
            EXPECT_EQ(crashLog(), "<missing>");
        }
        CrashLog::end();
    }
}

TEST(CrashLog, DatesAreWrittenInUtc) {
    const struct {
        std::chrono::system_clock::time_point time;
        const char* written;
    } cases[] = {
        {mayDay, "2024-05-01 13:05:09 +0000"},
        {std::chrono::system_clock::time_point{}, "1970-01-01 00:00:00 +0000"},
        {std::chrono::system_clock::time_point{951825599s}, "2000-02-29 11:59:59 +0000"},
    };
    for (const auto& c : cases) EXPECT_EQ(CrashLog::formatDate(c.time), c.written);
}

TEST(CrashLog, Notice) {
    EXPECT_EQ(CrashLog::notice(Words::of(Words::Profile::mac)),
              "Vantora closed unexpectedly last time. The details are in crash dot log, in the Vantora folder in "
              "Application Support. Help, Show Support Folder opens it.");
}

}  // namespace
}  // namespace vantora
