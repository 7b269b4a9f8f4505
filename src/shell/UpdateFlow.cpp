#include "shell/UpdateFlow.h"

#include "base/Identity.h"
#include "shell/UpdateTexts.h"
#include "update/Messages.h"

#include <algorithm>
#include <utility>

namespace vantora {
namespace {

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool containsIgnoringCase(const std::string& text, std::string_view word) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), asciiLower);
    return lower.find(word) != std::string::npos;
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

UpdateFlow::UpdateFlow(Scheduler& scheduler, std::shared_ptr<UpdateService> service, const Words& words, Hooks hooks)
    : scheduler(scheduler),
      service(std::move(service)),
      words(words),
      hooks(std::move(hooks)),
      mailbox(std::make_shared<Mailbox>(scheduler)) {}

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
    offMainThread([service = service] { return service->autoCheck(); },
                  [this](const AppUpdate::AutoCheckResult& result) { checked(result); });
}

void UpdateFlow::checked(const AppUpdate::AutoCheckResult& result) {
    busy = false;
    scheduler.cancel(checkingNotice);
    checkingNotice = 0;
    if (!hooks.hasWindow()) return;
    if (result.available && result.info) offer(*result.info);
    else answer(result.message.value_or(""));
}

void UpdateFlow::offer(const AppUpdate::Info& info) {
    sayBeforeAlert(UpdateTexts::hasUpdate(C::appName) + " " +
                   UpdateTexts::versionAvailable(info.version, C::appVersion) + " " +
                   std::string(UpdateTexts::chooseUpdateSpoken));
    UpdatePanel::Question question;
    question.newVersion = info.version;
    question.notes = info.notes;
    const auto alive = lifetime.witness();
    const UpdateAnswer answer = hooks.ask(question, voiceOver);
    if (!alive || !hooks.hasWindow()) return;
    hooks.focusList();
    if (answer == UpdateAnswer::update) install(info);
    else sayHelp(UpdateTexts::notNow);
}

void UpdateFlow::answer(const std::string& message) {
    const std::string problem = containsIgnoringCase(message, UpdateTexts::newestWord) ? "" : message;
    sayBeforeAlert(problem.empty()
                       ? UpdateTexts::upToDate(C::appName) + " " + UpdateTexts::newestOne(C::appVersion)
                       : UpdateTexts::couldNotCheck(C::appName) + " " + problem);
    UpdatePanel::Question question;
    question.problem = problem;
    const auto alive = lifetime.witness();
    hooks.ask(question, voiceOver);
    if (!alive || !hooks.hasWindow()) return;
    hooks.focusList();
}

void UpdateFlow::install(const AppUpdate::Info& info) {
    if (!service->isInstalledCopy()) {
        const std::string text = AppUpdate::Text::notInstalledCopy(words, info.version, C::webSiteName());
        sayBeforeAlert(text);
        if (hooks.hasWindow()) hooks.plain(std::string(UpdateTexts::updateTitle), text, voiceOver);
        return;
    }
    if (fetching) {
        sayHelp(UpdateTexts::stillDownloading);
        return;
    }
    fetching = true;
    sayHelp(UpdateTexts::downloading);
    offMainThread([service = service, info] { return service->download(info); },
                  [this, info](const AppUpdate::DownloadResult& result) { downloaded(result, info); });
}

// Unpacking, trying the new program and swapping it in run on the worker
// too; the download counts as running until they have finished, so a
// second install cannot start meanwhile.
void UpdateFlow::downloaded(const AppUpdate::DownloadResult& result, const AppUpdate::Info& info) {
    if (!result.path) {
        fetching = false;
        fail(std::string(UpdateTexts::downloadUnfinished) + result.message);
        return;
    }
    const std::string bundle = service->bundlePath();
    auto work = [service = service, archive = *result.path, version = info.version,
                 bundle]() -> std::optional<std::string> {
        const auto unpacked = service->unpack(archive, version);
        if (!unpacked) return UpdateTexts::unpackFailed(unpacked.error().description());
        if (auto problem = service->startProblem(*unpacked)) return UpdateTexts::notStarted(C::appName) + *problem;
        const auto replaced = service->replace(bundle, *unpacked);
        if (!replaced.ok) return replaced.message;
        return std::nullopt;
    };
    offMainThread(std::move(work),
                  [this, bundle](const std::optional<std::string>& problem) { installed(problem, bundle); });
}

// Until the new copy has been started the install still counts as running.
void UpdateFlow::installed(const std::optional<std::string>& problem, const std::string& bundle) {
    if (problem) {
        fetching = false;
        fail(*problem);
        return;
    }
    if (!hooks.hasWindow()) return;
    hooks.sayAndWait(UpdateTexts::installing(C::appName), installingSpeechLimit,
                     lifetime.guard([this, bundle] { relaunchAndQuit(bundle); }));
}

// Quits only once the new copy is on its way: a copy that cannot be
// started leaves this one running.
void UpdateFlow::relaunchAndQuit(const std::string& bundle) {
    if (auto problem = service->relaunch(bundle)) {
        fetching = false;
        fail(UpdateTexts::notStarted(C::appName) + *problem);
        return;
    }
    hooks.quitQuietly();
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
    else hooks.speak(Line(text, Line::Channel::event));
}

void UpdateFlow::sayHelp(std::string_view text) {
    if (hooks.hasWindow()) hooks.speak(Line(std::string(text), Line::Channel::help));
}

}  // namespace vantora
