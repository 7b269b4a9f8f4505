#include "lifecycle/UpdateFlow.h"
#include "lifecycle/UpdateTexts.h"
#include "support/ManualScheduler.h"
#include "update/Messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vantora {
namespace {

using AppUpdate::CheckResult;
using AppUpdate::Info;
using AppUpdate::Problem;
using AppUpdate::Result;
using Log = std::vector<std::string>;

const std::string bundle = "/home/u/Applications/Vantora.app";

Info release(std::string notes = "Faster quiz.") {
    Info info;
    info.version = "9.9.9";
    info.url = "https://updates.example/Vantora-9.9.9.zip";
    info.notes = std::move(notes);
    return info;
}

CheckResult upToDate() { return AppUpdate::Finding{release(), false, std::string(AppUpdate::Text::newest)}; }

std::unexpected<Problem> notStartable(std::string_view sentence) {
    return std::unexpected(Problem{Problem::Kind::notStartable, std::string(sentence)});
}

// Answers as told and writes each call into the shared log.
class FakeUpdateService final : public UpdateService {
public:
    explicit FakeUpdateService(Log& log) : log(&log) {}

    CheckResult checkResult = upToDate();
    Result<std::string> downloaded = "/tmp/vantora-update-1/Vantora.zip";
    Result<std::string> unpacked = "/home/u/Applications/.Vantora.app.update-AbCdEf/9.9.9/Vantora.app";
    Result<void> tried;
    Result<void> replaced;
    Result<void> relaunched;
    AppUpdate::Replaceability replaceable = AppUpdate::Replaceability::replaceable;

    CheckResult check() override { return record("check"), checkResult; }
    Result<std::string> download(const Info& info) override { return record("download " + info.version), downloaded; }
    Result<std::string> unpack(const std::string& zip, const std::string& version, const std::string& target) override {
        return record("unpack " + zip + " " + version + " beside " + target), unpacked;
    }
    Result<void> trialRun(const std::string& path, const std::string& version) override {
        return record("try " + path + " as " + version), tried;
    }
    Result<void> replace(const std::string& target, const std::string& source, const std::string& version) override {
        if (duringReplace) duringReplace();
        return record("replace " + target + " with " + source + " as " + version), replaced;
    }
    // Runs on the worker as the swap takes place.
    std::function<void()> duringReplace;
    Result<void> relaunch(const std::string& path) override { return record("relaunch " + path), relaunched; }
    AppUpdate::Replaceability replaceability() override { return replaceable; }
    std::string bundlePath() override { return bundle; }

private:
    void record(const std::string& call) { log->push_back(call); }
    Log* log;
};

// Its check waits until the test lets it go.
class BlockingService final : public UpdateService {
public:
    BlockingService(Log& log, std::shared_future<void> released) : fake(log), released(std::move(released)) {}
    FakeUpdateService fake;
    std::shared_future<void> released;

    CheckResult check() override {
        released.wait();
        return fake.check();
    }
    Result<std::string> download(const Info& info) override { return fake.download(info); }
    Result<std::string> unpack(const std::string& zip, const std::string& version, const std::string& target) override {
        return fake.unpack(zip, version, target);
    }
    Result<void> trialRun(const std::string& path, const std::string& version) override {
        return fake.trialRun(path, version);
    }
    Result<void> replace(const std::string& target, const std::string& source, const std::string& version) override {
        return fake.replace(target, source, version);
    }
    Result<void> relaunch(const std::string& path) override { return fake.relaunch(path); }
    AppUpdate::Replaceability replaceability() override { return fake.replaceability(); }
    std::string bundlePath() override { return fake.bundlePath(); }
};

std::string offerShown() {
    UpdateQuestion question;
    question.newVersion = "9.9.9";
    question.notes = "Faster quiz.";
    return updateMessage(question);
}

CheckResult offering() { return AppUpdate::Finding{release(), true, "Version 9.9.9 is available. You have 2.1.0."}; }

class UpdateFlowTest : public ::testing::Test {
protected:
    UpdateFlowTest() { makeFlow(); }

    // By default the workers' jobs wait until the test runs them.
    void makeFlow(std::function<void(std::function<void()>)> inBackground = {},
                  std::shared_ptr<UpdateService> other = nullptr) {
        if (!inBackground) inBackground = [this](std::function<void()> work) { workers.push_back(std::move(work)); };
        flow = std::make_unique<UpdateFlow>(
            scheduler, other ? other : service, Words::of(Words::Profile::mac),
            UpdateFlow::Hooks{
                .hasWindow = [this] { return windowOpen; },
                .voiceOverMode = [this] { return voiceOver; },
                .speak =
                    [this](const Line& line) {
                        log.push_back((line.channel == Line::Channel::help ? "help: " : "event: ") + line.text);
                    },
                .status = [this](const std::string& text) { log.push_back("status: " + text); },
                .ask =
                    [this](const UpdateQuestion& question, bool readerMode) {
                        log.push_back(std::string(readerMode ? "ask (reader): " : "ask: ") + updateMessage(question));
                        return answer;
                    },
                .plain =
                    [this](const std::string& title, const std::string& body, bool) {
                        log.push_back("plain: " + title + " | " + body);
                    },
                .focusList = [this] { log.push_back("focus list"); },
                .sayAndWait =
                    [this](const std::string& text, double upTo, std::function<void()> then) {
                        log.push_back("wait " + std::to_string(static_cast<int>(upTo)) + "s: " + text);
                        if (sayAndWaitHeld) heldThen = std::move(then);
                        else then();
                    },
                .inBackground = std::move(inBackground),
                .quitQuietly = [this] { log.push_back("quit quietly"); },
            });
    }

    // Lets the waiting worker jobs run, and their results reach the main thread.
    void finishWork() {
        while (!workers.empty()) {
            auto work = std::move(workers.front());
            workers.pop_front();
            work();
            scheduler.runPosted();
        }
    }

    // The log from the first line that starts with prefix.
    Log from(const std::string& prefix) const {
        for (auto line = log.begin(); line != log.end(); ++line)
            if (line->rfind(prefix, 0) == 0) return {line, log.end()};
        return {};
    }

    Log log;
    testing::ManualScheduler scheduler;
    std::shared_ptr<FakeUpdateService> service = std::make_shared<FakeUpdateService>(log);
    std::deque<std::function<void()>> workers;
    bool windowOpen = true;
    bool voiceOver = false;
    UpdateAnswer answer = UpdateAnswer::update;
    bool sayAndWaitHeld = false;
    std::function<void()> heldThen;
    std::unique_ptr<UpdateFlow> flow;
};

TEST_F(UpdateFlowTest, ASecondCheckSaysStillCheckingAndTheWaitIsToldOnceAfterASecond) {
    flow->check();
    scheduler.advance(0.9);
    flow->check();
    EXPECT_EQ(workers.size(), 1u);
    scheduler.advance(0.2);
    scheduler.advance(5);
    EXPECT_EQ(log, (Log{"help: Still checking.", "help: Checking for a new version."}));
    finishWork();
    EXPECT_FALSE(flow->checking());
    EXPECT_EQ(from("check"),
              (Log{"check", "event: Hey, Vantora is up to date. You have version 2.1.0, which is the newest one.",
                   "ask: Hey, Vantora is up to date.\n\nYou have version 2.1.0, which is the newest one.",
                   "focus list"}));

    // A check that answers within the second is not announced.
    log.clear();
    flow->check();
    scheduler.advance(0.5);
    finishWork();
    scheduler.advance(2);
    EXPECT_EQ(from("help: Checking"), Log{});
}

TEST_F(UpdateFlowTest, EachCheckResultIsSpokenAndShown) {
    const std::string unreachable(AppUpdate::Text::unreachable);
    // A problem is told by its kind, whatever its words say.
    const std::string oddWords = "The newest feed was unreadable.";
    struct Case {
        CheckResult result;
        std::string spoken;
        std::string shown;
    };
    const std::string upToDateSpoken = "Hey, Vantora is up to date. You have version 2.1.0, which is the newest one.";
    const std::string upToDateShown = "Hey, Vantora is up to date.\n\nYou have version 2.1.0, which is the newest one.";
    const std::vector<Case> cases{
        {upToDate(), upToDateSpoken, upToDateShown},
        {std::unexpected(Problem{Problem::Kind::unreachable, unreachable}),
         "Vantora could not check for updates. " + unreachable,
         "Vantora could not check for updates.\n\n" + unreachable},
        {std::unexpected(Problem{Problem::Kind::unreadable, oddWords}), "Vantora could not check for updates. " + oddWords,
         "Vantora could not check for updates.\n\n" + oddWords},
    };
    for (const Case& each : cases) {
        log.clear();
        service->checkResult = each.result;
        flow->check();
        finishWork();
        EXPECT_EQ(from("check"), (Log{"check", "event: " + each.spoken, "ask: " + each.shown, "focus list"}));
    }
}

TEST_F(UpdateFlowTest, AnOfferDeclinedSaysNotNowAndDownloadsNothing) {
    service->checkResult = offering();
    answer = UpdateAnswer::later;
    flow->check();
    finishWork();
    EXPECT_EQ(log, (Log{"check",
                        "event: Vantora has an update. Version 9.9.9 is available. You have version 2.1.0. Choose "
                        "Update to get it.",
                        "ask: " + offerShown(),
                        "focus list", "help: Not now. Help, check for updates, when you are ready."}));
}

TEST_F(UpdateFlowTest, ScreenReaderUsersGetTheTextOnTheStatusLineAndTheDialogReadToThem) {
    voiceOver = true;
    service->checkResult = offering();
    answer = UpdateAnswer::later;
    flow->check();
    finishWork();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[1].rfind("status: Vantora has an update.", 0), 0u);
    EXPECT_EQ(log[2].rfind("ask (reader): ", 0), 0u);
}

TEST_F(UpdateFlowTest, ACopyThatMayNotReplaceItselfSaysWhyAndDownloadsNothing) {
    using AppUpdate::Replaceability;
    struct Case {
        Replaceability replaceable;
        std::string text;
    };
    const Case cases[] = {
        {Replaceability::notInstalled,
         "This copy is not in the Applications folder, so it cannot replace itself. Download version 9.9.9 from " +
             C::webSiteName() + " instead."},
        {Replaceability::packageManaged,
         "This copy was installed by the system's package manager, so it cannot replace itself. The package manager "
         "updates it."},
        {Replaceability::forEveryUser,
         "This copy is installed for every user, so it cannot replace itself. An administrator can update it to "
         "version 9.9.9."},
        {Replaceability::writableByOthers,
         "This copy is in a folder that other users can change, so it will not replace itself. Let only its owner "
         "change that folder, then check again."},
        {Replaceability::rootWithOtherHome,
         "Vantora is running as root for another user, so it will not replace itself. Check for updates without "
         "sudo."},
    };
    for (const auto& c : cases) {
        log.clear();
        service->replaceable = c.replaceable;
        service->checkResult = offering();
        flow->check();
        finishWork();
        EXPECT_EQ(from("focus list"), (Log{"focus list", "event: " + c.text, "plain: Update | " + c.text}));
        EXPECT_EQ(from("download"), Log{});
        EXPECT_TRUE(workers.empty());
        EXPECT_FALSE(flow->downloading());
    }
}

TEST_F(UpdateFlowTest, AnAcceptedUpdateIsDownloadedTriedSwappedInAndStartedAsThisCopyQuits) {
    service->checkResult = offering();
    flow->check();
    finishWork();
    EXPECT_EQ(from("focus list"),
              (Log{"focus list", "help: Downloading. This may take a moment.", "download 9.9.9",
                   "unpack /tmp/vantora-update-1/Vantora.zip 9.9.9 beside " + bundle,
                   "try /home/u/Applications/.Vantora.app.update-AbCdEf/9.9.9/Vantora.app as 9.9.9",
                   "replace " + bundle + " with /home/u/Applications/.Vantora.app.update-AbCdEf/9.9.9/Vantora.app as 9.9.9",
                   "wait 4s: Installing. Vantora will close.", "relaunch " + bundle, "quit quietly"}));
}

TEST_F(UpdateFlowTest, ASecondInstallWhileOneRunsSaysStillDownloading) {
    flow->install(release());
    flow->install(release());
    EXPECT_EQ(log, (Log{"help: Downloading. This may take a moment.", "help: Still downloading."}));
    EXPECT_EQ(workers.size(), 1u);
    // Unpacking and swapping still count as the download.
    workers.front()();
    workers.pop_front();
    scheduler.runPosted();
    flow->install(release());
    EXPECT_EQ(log.back(), "help: Still downloading.");
    // So does the wait before the new copy starts.
    sayAndWaitHeld = true;
    finishWork();
    flow->install(release());
    EXPECT_EQ(log.back(), "help: Still downloading.");
    heldThen();
    EXPECT_EQ(log.back(), "quit quietly");
}

TEST_F(UpdateFlowTest, EachFailedStepEndsInItsDialogAndTheProgramStaysOpen) {
    const std::string checksum(AppUpdate::Text::checksumMismatch);
    const std::string notStarted = "The new version could not be started, so Vantora stays open. ";
    struct Case {
        std::function<void(FakeUpdateService&)> breakIt;
        std::string text;
        std::string lastCall;
    };
    const std::vector<Case> cases{
        {[&](FakeUpdateService& s) { s.downloaded = std::unexpected(Problem{Problem::Kind::checksumMismatch, checksum}); },
         "The download did not finish. " + checksum, "download 9.9.9"},
        {[](FakeUpdateService& s) {
             s.unpacked = std::unexpected(Problem{Problem::Kind::badSignature, std::string(AppUpdate::Text::badSignature)});
         },
         "The download was fine but the unpacked application failed its code signature check. Nothing has been "
         "changed.",
         "unpack /tmp/vantora-update-1/Vantora.zip 9.9.9 beside " + bundle},
        {[](FakeUpdateService& s) { s.tried = notStartable(AppUpdate::Text::programFailed); },
         notStarted + std::string(AppUpdate::Text::programFailed), "try /home/u/Applications/.Vantora.app.update-AbCdEf/9.9.9/Vantora.app as 9.9.9"},
        {[](FakeUpdateService& s) {
             s.replaced = std::unexpected(Problem{Problem::Kind::notMovedAside, "The copy you have could not be moved aside."});
         },
         "The copy you have could not be moved aside.",
         "replace " + bundle + " with /home/u/Applications/.Vantora.app.update-AbCdEf/9.9.9/Vantora.app as 9.9.9"},
        {[](FakeUpdateService& s) { s.relaunched = notStartable(AppUpdate::Text::programMissing); },
         notStarted + std::string(AppUpdate::Text::programMissing), "relaunch " + bundle},
    };
    for (const Case& each : cases) {
        log.clear();
        *service = FakeUpdateService(log);
        each.breakIt(*service);
        flow->install(release());
        finishWork();
        EXPECT_EQ(from(each.lastCall),
                  (Log{each.lastCall, "event: " + each.text, "plain: Update failed | " + each.text}));
        EXPECT_FALSE(flow->downloading());
    }
}

// A quit asked for while the swap runs waits for it and goes on once the
// swap's result is back; one asked for later or before the swap goes on at
// once, and the latter keeps the swap from starting. Either way the flow
// then stays silent, as the program is ending.
TEST_F(UpdateFlowTest, AQuitWaitsForASwapUnderWayAndKeepsOneFromStarting) {
    service->duringReplace = [&] {
        flow->quitAfterSwap([&] { log.push_back("quit"); });
        log.push_back("swap under way");
    };
    flow->install(release());
    finishWork();
    const std::string staged = "/home/u/Applications/.Vantora.app.update-AbCdEf/9.9.9/Vantora.app";
    EXPECT_EQ(from("swap under way"),
              (Log{"swap under way", "replace " + bundle + " with " + staged + " as 9.9.9", "quit"}));
    flow->quitAfterSwap([&] { log.push_back("quit again"); });
    EXPECT_EQ(log.back(), "quit again");

    log.clear();
    *service = FakeUpdateService(log);
    makeFlow();
    flow->install(release());
    flow->quitAfterSwap([&] { log.push_back("quit"); });
    EXPECT_EQ(log.back(), "quit");
    finishWork();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& call) { return call.starts_with("replace"); }),
              0);
    EXPECT_EQ(log.back(), "try /home/u/Applications/.Vantora.app.update-AbCdEf/9.9.9/Vantora.app as 9.9.9");
}

TEST_F(UpdateFlowTest, ResultsArrivingAfterTheFlowIsGoneAreDropped) {
    flow->check();
    flow.reset();
    finishWork();
    scheduler.advance(5);
    EXPECT_EQ(log, Log{"check"});
}

// A blocking check on a thread of its own: its result reaches the main
// thread through the scheduler, or nowhere once the flow is gone.
TEST_F(UpdateFlowTest, AWorkerThreadHandsItsResultBackOnlyWhileTheFlowExists) {
    std::vector<std::thread> threads;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto blocking = std::make_shared<BlockingService>(log, released);
    makeFlow([&threads](std::function<void()> work) { threads.emplace_back(std::move(work)); }, blocking);
    flow->check();
    release.set_value();
    for (std::thread& thread : threads) thread.join();
    scheduler.runPosted();
    EXPECT_EQ(log.back(), "focus list");

    threads.clear();
    log.clear();
    std::promise<void> later;
    blocking->released = later.get_future().share();
    flow->check();
    flow.reset();
    later.set_value();
    for (std::thread& thread : threads) thread.join();
    scheduler.runPosted();
    EXPECT_EQ(log, Log{"check"});
}

TEST_F(UpdateFlowTest, NothingIsSaidOrShownOnceTheWindowIsGone) {
    service->checkResult = offering();
    flow->check();
    windowOpen = false;
    scheduler.advance(2);
    finishWork();
    EXPECT_EQ(log, Log{"check"});
}

}  // namespace
}  // namespace vantora
