#include "lifecycle/UpdateFlow.h"

#include "base/Identity.h"
#include "lifecycle/UpdateTexts.h"
#include "update/Messages.h"

#include <utility>

namespace vantora {
namespace {

// The problem in the words of the flow that met it.
std::unexpected<AppUpdate::Problem> reworded(const AppUpdate::Problem& problem, std::string sentence) {
    return std::unexpected(AppUpdate::Problem{problem.kind, std::move(sentence)});
}

}  // namespace

void UpdateFlow::Mailbox::post(std::function<void()> work) {
    const std::lock_guard hold(lock);
    if (scheduler != nullptr) scheduler->post(std::move(work));
}

void UpdateFlow::Mailbox::close() {
    const std::lock_guard hold(lock);
    scheduler = nullptr;
}

bool UpdateFlow::SwapGate::enter() {
    const std::lock_guard hold(lock);
    if (closing) return false;
    swapping = true;
    return true;
}

void UpdateFlow::SwapGate::leave() {
    const std::lock_guard hold(lock);
    swapping = false;
}

bool UpdateFlow::SwapGate::closeAndCheck() {
    const std::lock_guard hold(lock);
    closing = true;
    return swapping;
}

UpdateFlow::UpdateFlow(Scheduler& scheduler, std::shared_ptr<UpdateService> service, const Words& words, Hooks hooks)
    : scheduler(scheduler),
      service(std::move(service)),
      words(words),
      hooks(std::move(hooks)),
      mailbox(std::make_shared<Mailbox>(scheduler)),
      gate(std::make_shared<SwapGate>()) {}

UpdateFlow::~UpdateFlow() {
    mailbox->close();
    scheduler.cancel(checkingNotice);
}

// The work runs on a worker with the service and nothing of the flow; its
// result comes back to the main thread, where then runs if the flow is
// still there.
template <typename Work, typename Then>
void UpdateFlow::offMainThread(Work work, Then then) {
    hooks.inBackground([work = std::move(work), then = lifetime.guard(std::move(then)), box = mailbox]() mutable {
        auto result = std::make_shared<decltype(work())>(work());
        box->post([then = std::move(then), result]() mutable { then(std::move(*result)); });
    });
}

void UpdateFlow::check() {
    if (busy) {
        sayHelp(UpdateTexts::stillChecking);
        return;
    }
    busy = true;
    voiceOver = hooks.hasWindow() && hooks.voiceOverMode();
    checkingNotice = scheduler.after(checkingNoticeDelay, lifetime.guard([this] {
        checkingNotice = 0;
        if (busy) sayHelp(UpdateTexts::checking);
    }));
    offMainThread([service = service] { return service->check(); },
                  [this](const AppUpdate::CheckResult& result) { checked(result); });
}

void UpdateFlow::checked(const AppUpdate::CheckResult& result) {
    busy = false;
    scheduler.cancel(checkingNotice);
    checkingNotice = 0;
    if (!hooks.hasWindow()) return;
    if (!result) answer(result.error().sentence);
    else if (result->newer) offer(result->release);
    else answer("");
}

void UpdateFlow::offer(const AppUpdate::Info& info) {
    sayBeforeAlert(UpdateTexts::hasUpdate(C::appName) + " " +
                   UpdateTexts::versionAvailable(info.version, C::appVersion) + " " +
                   std::string(UpdateTexts::chooseUpdateSpoken));
    UpdateQuestion question;
    question.newVersion = info.version;
    question.notes = info.notes;
    const auto alive = lifetime.witness();
    const UpdateAnswer answer = hooks.ask(question, voiceOver);
    if (!alive || !hooks.hasWindow()) return;
    hooks.focusList();
    if (answer == UpdateAnswer::update) install(info);
    else sayHelp(UpdateTexts::notNow);
}

void UpdateFlow::answer(const std::string& problem) {
    sayBeforeAlert(problem.empty()
                       ? UpdateTexts::upToDate(C::appName) + " " + UpdateTexts::newestOne(C::appVersion)
                       : UpdateTexts::couldNotCheck(C::appName) + " " + problem);
    UpdateQuestion question;
    question.problem = problem;
    const auto alive = lifetime.witness();
    hooks.ask(question, voiceOver);
    if (!alive || !hooks.hasWindow()) return;
    hooks.focusList();
}

void UpdateFlow::install(const AppUpdate::Info& info) {
    if (const auto refused = refusal(service->replaceability(), info.version)) {
        sayBeforeAlert(*refused);
        if (hooks.hasWindow()) hooks.plain(std::string(UpdateTexts::updateTitle), *refused, voiceOver);
        return;
    }
    if (fetching) {
        sayHelp(UpdateTexts::stillDownloading);
        return;
    }
    fetching = true;
    sayHelp(UpdateTexts::downloading);
    offMainThread([service = service, info] { return service->download(info); },
                  [this, info](const AppUpdate::Result<std::string>& archive) { downloaded(archive, info); });
}

std::optional<std::string> UpdateFlow::refusal(AppUpdate::Replaceability replaceability,
                                               const std::string& version) const {
    using AppUpdate::Replaceability;
    switch (replaceability) {
    case Replaceability::replaceable: return std::nullopt;
    case Replaceability::notInstalled: return AppUpdate::Text::notInstalledCopy(words, version, C::webSiteName());
    case Replaceability::packageManaged: return std::string(UpdateTexts::packageManaged);
    case Replaceability::forEveryUser: return UpdateTexts::forEveryUser(version);
    case Replaceability::writableByOthers: return std::string(UpdateTexts::writableByOthers);
    case Replaceability::rootWithOtherHome: return UpdateTexts::rootWithOtherHome(C::appName);
    }
    return AppUpdate::Text::notInstalledCopy(words, version, C::webSiteName());
}

// Unpacking, trying the new program and swapping it in run on the worker
// too; the download counts as running until they have finished, so a
// second install cannot start meanwhile.
void UpdateFlow::downloaded(const AppUpdate::Result<std::string>& archive, const AppUpdate::Info& info) {
    if (!archive) {
        fetching = false;
        fail(std::string(UpdateTexts::downloadUnfinished) + archive.error().sentence);
        return;
    }
    const std::string bundle = service->bundlePath();
    auto work = [service = service, gate = gate, archive = *archive, version = info.version,
                 bundle]() -> AppUpdate::Result<void> {
        const auto unpacked = service->unpack(archive, version, bundle);
        if (!unpacked) return reworded(unpacked.error(), UpdateTexts::unpackFailed(unpacked.error().sentence));
        const auto tried = service->trialRun(*unpacked, version);
        if (!tried) return reworded(tried.error(), UpdateTexts::notStarted(C::appName) + tried.error().sentence);
        if (!gate->enter()) return std::unexpected(AppUpdate::Problem{AppUpdate::Problem::Kind::notMovedAside, ""});
        auto swapped = service->replace(bundle, *unpacked, version);
        gate->leave();
        return swapped;
    };
    offMainThread(std::move(work),
                  [this, bundle](const AppUpdate::Result<void>& swapped) { installed(swapped, bundle); });
}

// Until the new copy has been started the install still counts as running.
// A quit asked for meanwhile ends the program either way: a swap that had
// started is finished, one that had not never starts.
void UpdateFlow::installed(const AppUpdate::Result<void>& swapped, const std::string& bundle) {
    if (quitting) {
        for (auto& quit : std::exchange(quitsAfterSwap, {})) quit();
        return;
    }
    if (!swapped) {
        fetching = false;
        fail(swapped.error().sentence);
        return;
    }
    if (!hooks.hasWindow()) return;
    hooks.sayAndWait(UpdateTexts::installing(C::appName), installingSpeechLimit,
                     lifetime.guard([this, bundle] { relaunchAndQuit(bundle); }));
}

// Quits only once the new copy is on its way: a copy that cannot be
// started leaves this one running.
void UpdateFlow::relaunchAndQuit(const std::string& bundle) {
    if (const auto started = service->relaunch(bundle); !started) {
        fetching = false;
        fail(UpdateTexts::notStarted(C::appName) + started.error().sentence);
        return;
    }
    hooks.quitQuietly();
}

void UpdateFlow::quitAfterSwap(std::function<void()> quit) {
    quitting = true;
    if (gate->closeAndCheck()) quitsAfterSwap.push_back(std::move(quit));
    else quit();
}

void UpdateFlow::fail(const std::string& text) {
    sayBeforeAlert(text);
    if (hooks.hasWindow()) hooks.plain(std::string(UpdateTexts::failedTitle), text, voiceOver);
}

// Under a screen reader the dialog is read by the screen reader itself, so
// the text only goes to the status line.
void UpdateFlow::sayBeforeAlert(const std::string& text) {
    if (!hooks.hasWindow()) return;
    if (hooks.voiceOverMode()) hooks.status(text);
    else hooks.speak(Line{.text = text, .channel = Line::Channel::event});
}

void UpdateFlow::sayHelp(std::string_view text) {
    if (hooks.hasWindow()) hooks.speak(Line{.text = std::string(text), .channel = Line::Channel::help});
}

}  // namespace vantora
