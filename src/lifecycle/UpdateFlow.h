#pragma once

#include "base/Lifetime.h"
#include "base/Scheduler.h"
#include "base/Words.h"
#include "lifecycle/UpdateQuestion.h"
#include "lifecycle/UpdateService.h"
#include "nav/Line.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vantora {

// What happens when the user asks to check for updates: the check runs on a
// worker while speech keeps the user informed, the answer is spoken and
// shown in a dialog, and an accepted update is downloaded, unpacked, tried,
// swapped in and started while this copy quits quietly. A new copy that
// cannot be started leaves this one running. Flags, speech and dialogs stay
// on the main thread; results of the workers come back through the
// scheduler, and are dropped once the flow is gone.
class UpdateFlow {
public:
    static constexpr double checkingNoticeDelay = 1.0;
    static constexpr double installingSpeechLimit = 4.0;

    // What the flow reaches outside itself. The dialogs are modal: they
    // return once the user has answered.
    struct Hooks {
        std::function<bool()> hasWindow;
        std::function<bool()> voiceOverMode;
        std::function<void(const Line&)> speak;
        // The status line, for what the screen reader will read in a dialog.
        std::function<void(const std::string&)> status;
        std::function<UpdateAnswer(const UpdateQuestion&, bool voiceOverMode)> ask;
        std::function<void(const std::string& title, const std::string& body, bool voiceOverMode)> plain;
        std::function<void()> focusList;
        // Speaks and runs then once heard, or after upTo seconds.
        std::function<void(const std::string& text, double upTo, std::function<void()> then)> sayAndWait;
        // Runs blocking work on a worker thread.
        std::function<void(std::function<void()>)> inBackground;
        // Ends the program without its goodbye.
        std::function<void()> quitQuietly;
    };

    UpdateFlow(Scheduler& scheduler, std::shared_ptr<UpdateService> service, const Words& words, Hooks hooks);
    ~UpdateFlow();
    UpdateFlow(const UpdateFlow&) = delete;
    UpdateFlow& operator=(const UpdateFlow&) = delete;

    void check();
    void install(const AppUpdate::Info& info);

    bool checking() const { return busy; }
    bool downloading() const { return fetching; }
    // Asks that no swap start from now on, as the program is quitting, and
    // runs quit once no swap is under way: at once, or when the result of
    // the one under way has come back to the main thread.
    void quitAfterSwap(std::function<void()> quit);

private:
    // Lets the worker swap only while the program is not quitting, and lets
    // the quit know when a swap is under way. Shared with the worker.
    class SwapGate {
    public:
        // False once the program is quitting: the swap must not start.
        bool enter();
        void leave();
        bool closeAndCheck();

    private:
        std::mutex lock;
        bool closing = false;
        bool swapping = false;
    };

    // Hands worker results to the main thread until the flow closes it.
    class Mailbox {
    public:
        explicit Mailbox(Scheduler& scheduler) : scheduler(&scheduler) {}
        void post(std::function<void()> work);
        void close();

    private:
        std::mutex lock;
        Scheduler* scheduler;
    };

    template <typename Work, typename Then>
    void offMainThread(Work work, Then then);

    void checked(const AppUpdate::CheckResult& result);
    // Why this copy may not replace itself with version, or nothing when it may.
    std::optional<std::string> refusal(AppUpdate::Replaceability replaceability, const std::string& version) const;
    void offer(const AppUpdate::Info& info);
    // Up to date when there is no problem.
    void answer(const std::string& problem);
    void downloaded(const AppUpdate::Result<std::string>& archive, const AppUpdate::Info& info);
    void installed(const AppUpdate::Result<void>& swapped, const std::string& bundle);
    void relaunchAndQuit(const std::string& bundle);
    void fail(const std::string& text);
    void sayBeforeAlert(const std::string& text);
    void sayHelp(std::string_view text);

    Scheduler& scheduler;
    std::shared_ptr<UpdateService> service;
    const Words& words;
    Hooks hooks;
    std::shared_ptr<Mailbox> mailbox;
    std::shared_ptr<SwapGate> gate;
    bool busy = false;
    bool fetching = false;
    bool quitting = false;
    // The quits that wait for the swap under way.
    std::vector<std::function<void()>> quitsAfterSwap;
    // Whether the dialogs leave the reading to the screen reader; taken
    // from the speaker as each check starts.
    bool voiceOver = false;
    TimerId checkingNotice = 0;
    Lifetime lifetime;
};

}  // namespace vantora
