#include "speech/spd/SpeechDispatcherSynthesizer.h"

#include <libspeechd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <thread>
#include <utility>
#include <vector>

namespace vantora {

namespace {

// failed: the line could not be handed to the service.
enum EventKind { begun, ended, cancelled, failed };

// Bounds the notifications kept for messages whose id has not come back yet.
constexpr std::size_t earlyEventLimit = 256;

std::int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Where the worker and libspeechd's reader thread send news for the main
// thread. It goes quiet when the synthesizer goes away, even if an
// abandoned worker wakes up later.
struct Outbox {
    std::mutex lock;
    Scheduler* scheduler;

    void post(std::function<void()> work) {
        std::lock_guard guard(lock);
        if (scheduler != nullptr) scheduler->post(std::move(work));
    }
};

}  // namespace

struct SpeechDispatcherSynthesizer::Worker {
    enum class Kind { say, cancel, open };
    struct Command {
        Kind kind;
        UtteranceId id;
        std::string text;
        int rate;
        int pitch;
    };

    Options options;
    std::shared_ptr<Outbox> outbox;
    // Called on the worker or the reader thread; they only post.
    std::function<void(UtteranceId, int)> event;
    std::function<void()> lost;
    std::function<void(std::string)> voiceKnown;
    std::function<void(bool)> answering;
    std::weak_ptr<Worker> self;

    std::mutex lock;
    std::condition_variable wake;
    std::deque<Command> commands;
    bool quitting = false;
    std::atomic<std::int64_t> busySince{0};
    bool finished = false;  // under lock

    // Message ids of this connection still waiting for their end.
    std::mutex idsLock;
    std::map<int, UtteranceId> messages;
    std::multimap<int, int> early;

    // Worker thread only.
    SPDConnection* connection = nullptr;
    std::size_t clientId = 0;
    int lastRate = 1000;
    int lastPitch = 1000;
    std::int64_t nextConnectAttempt = 0;

    void run();
    bool connect();
    void closeConnection();
    void disconnect();
    void execute(const Command& command);
    bool connectionBroken();
    void notify(int message, int kind);
    void remember(int message, UtteranceId id);
    void describeVoice();

    // Every libspeechd call goes through here, so a call that blocks shows.
    template <typename Call>
    auto call(Call&& work) {
        busySince = steadyNanoseconds();
        auto result = work();
        busySince = 0;
        return result;
    }
};

namespace {

constexpr int maxWorkers = 3;
std::atomic<int> workersAlive{0};

// Which worker owns which libspeechd client. Never destroyed: a worker
// given up earlier may still finish its last call while the program exits.
std::mutex& registryLock = *new std::mutex;
auto& registry = *new std::map<std::size_t, std::weak_ptr<SpeechDispatcherSynthesizer::Worker>>;

// libspeechd's reader thread calls this; it must not call libspeechd.
void onNotification(std::size_t message, std::size_t client, SPDNotificationType type) {
    std::shared_ptr<SpeechDispatcherSynthesizer::Worker> worker;
    {
        std::lock_guard guard(registryLock);
        const auto found = registry.find(client);
        if (found != registry.end()) worker = found->second.lock();
    }
    if (!worker) return;
    const int kind = type == SPD_EVENT_BEGIN ? begun : type == SPD_EVENT_END ? ended : cancelled;
    worker->notify(static_cast<int>(message), kind);
}

// Only the worker's own entry goes: a worker given up while stuck may finish
// after a newer one has been handed the same client number by a restarted
// service.
void unregister(std::size_t client, const SpeechDispatcherSynthesizer::Worker* worker) {
    std::lock_guard guard(registryLock);
    const auto found = registry.find(client);
    if (found == registry.end()) return;
    const auto owner = found->second.lock();
    if (owner == nullptr || owner.get() == worker) registry.erase(found);
}

}  // namespace

// --- Worker thread ----------------------------------------------------------

void SpeechDispatcherSynthesizer::Worker::run() {
    // A write to a dead service must fail with EPIPE, not end the program.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    for (;;) {
        Command command;
        {
            std::unique_lock guard(lock);
            const auto ready = [this] { return quitting || !commands.empty(); };
            // While lines are out, look now and then whether the service died.
            while (!ready()) {
                bool waiting;
                {
                    std::lock_guard ids(idsLock);
                    waiting = !messages.empty();
                }
                if (!waiting) {
                    wake.wait(guard);
                } else if (!wake.wait_for(guard, std::chrono::milliseconds(200), ready)) {
                    guard.unlock();
                    if (connectionBroken()) disconnect();
                    guard.lock();
                }
            }
            if (quitting) break;
            command = std::move(commands.front());
            commands.pop_front();
        }
        execute(command);
    }
    closeConnection();
    std::lock_guard guard(lock);
    finished = true;
    wake.notify_all();
}

bool SpeechDispatcherSynthesizer::Worker::connectionBroken() {
    if (connection == nullptr) return false;
    pollfd descriptor{connection->socket, POLLRDHUP, 0};
    return ::poll(&descriptor, 1, 0) > 0 && (descriptor.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool SpeechDispatcherSynthesizer::Worker::connect() {
    if (steadyNanoseconds() < nextConnectAttempt) return false;
    // A refused connection is retried at most once a second.
    nextConnectAttempt = steadyNanoseconds() + 1'000'000'000;
    char* error = nullptr;
    SPDConnection* opened = call([&] {
        return spd_open2(options.clientName.c_str(), "main", nullptr, SPD_MODE_THREADED, nullptr,
                         options.autospawn ? 1 : 0, &error);
    });
    std::free(error);
    if (opened == nullptr) {
        answering(false);
        return false;
    }
    connection = opened;
    connection->callback_begin = onNotification;
    connection->callback_end = onNotification;
    connection->callback_cancel = onNotification;
    const int rate = dispatcherRate(options.rate);
    const int pitch = dispatcherPitch(options.pitch);
    const bool ready = call([&] {
        return spd_set_notification_on(connection, SPD_BEGIN) == 0 &&
               spd_set_notification_on(connection, SPD_END) == 0 &&
               spd_set_notification_on(connection, SPD_CANCEL) == 0 &&
               spd_set_volume(connection, options.volume) == 0 &&
               spd_set_voice_rate(connection, rate) == 0 &&
               spd_set_voice_pitch(connection, pitch) == 0;
    });
    const int client = ready ? call([this] { return spd_get_client_id(connection); }) : -1;
    if (client < 0) {
        disconnect();
        answering(false);
        return false;
    }
    clientId = static_cast<std::size_t>(client);
    {
        std::lock_guard guard(registryLock);
        registry[clientId] = self;
    }
    lastRate = rate;
    lastPitch = pitch;
    nextConnectAttempt = 0;
    describeVoice();
    answering(true);
    return true;
}

// Asked once per connection, right after it opened: speech-dispatcher cannot
// name the voice itself, so the output module and language stand for it.
void SpeechDispatcherSynthesizer::Worker::describeVoice() {
    char* module = call([this] { return spd_get_output_module(connection); });
    char* language = module != nullptr ? call([this] { return spd_get_language(connection); }) : nullptr;
    if (module != nullptr) {
        std::string name = module;
        if (language != nullptr) name += std::string(" (") + language + ")";
        voiceKnown(name);
    }
    std::free(module);
    std::free(language);
}

// After a failure no getter is called again on this connection; closing it
// only stops libspeechd's reader thread and frees the connection.
void SpeechDispatcherSynthesizer::Worker::closeConnection() {
    if (connection == nullptr) return;
    unregister(clientId, this);
    call([this] {
        spd_close(connection);
        return 0;
    });
    connection = nullptr;
}

void SpeechDispatcherSynthesizer::Worker::disconnect() {
    if (connection == nullptr) return;
    closeConnection();
    {
        std::lock_guard guard(idsLock);
        messages.clear();
        early.clear();
    }
    lost();
}

void SpeechDispatcherSynthesizer::Worker::execute(const Command& command) {
    if (command.kind == Kind::open) {
        if (connection == nullptr) connect();
        return;
    }
    if (command.kind == Kind::cancel) {
        if (connection == nullptr) return;
        if (call([this] { return spd_cancel(connection); }) != 0) {
            disconnect();
            return;
        }
        // The main thread has already counted these lines as cancelled.
        std::lock_guard guard(idsLock);
        messages.clear();
        early.clear();
        return;
    }
    if (connection == nullptr && !connect()) {
        event(command.id, failed);
        return;
    }
    bool settingsOk = true;
    if (command.rate != lastRate) {
        settingsOk = call([&] { return spd_set_voice_rate(connection, command.rate); }) == 0;
        lastRate = command.rate;
    }
    if (settingsOk && command.pitch != lastPitch) {
        settingsOk = call([&] { return spd_set_voice_pitch(connection, command.pitch); }) == 0;
        lastPitch = command.pitch;
    }
    const int message = settingsOk ? call([&] { return spd_say(connection, SPD_MESSAGE, command.text.c_str()); }) : -1;
    if (message <= 0) {
        event(command.id, failed);
        disconnect();
        return;
    }
    remember(message, command.id);
}

void SpeechDispatcherSynthesizer::Worker::remember(int message, UtteranceId id) {
    std::vector<int> kinds;
    {
        std::lock_guard guard(idsLock);
        const auto [first, last] = early.equal_range(message);
        for (auto it = first; it != last; ++it) kinds.push_back(it->second);
        early.erase(first, last);
        const bool over = std::any_of(kinds.begin(), kinds.end(), [](int kind) { return kind != begun; });
        if (!over) messages[message] = id;
    }
    for (int kind : kinds) event(id, kind);
}

void SpeechDispatcherSynthesizer::Worker::notify(int message, int kind) {
    UtteranceId id = 0;
    {
        std::lock_guard guard(idsLock);
        const auto found = messages.find(message);
        if (found == messages.end()) {
            // The notification beat spd_say's answer to the worker.
            if (early.size() < earlyEventLimit) early.emplace(message, kind);
            return;
        }
        id = found->second;
        if (kind != begun) messages.erase(found);
    }
    event(id, kind);
}

// --- Main thread --------------------------------------------------------------

SpeechDispatcherSynthesizer::SpeechDispatcherSynthesizer(Scheduler& scheduler, Options options)
    : scheduler(scheduler), options(std::move(options)) {}

SpeechDispatcherSynthesizer::~SpeechDispatcherSynthesizer() {
    scheduler.cancel(watchTimer);
    auto last = worker;
    abandonWorker();
    // Let a healthy worker close its connection before the program goes on
    // (or ends); a stuck one is left behind.
    if (last) {
        std::unique_lock guard(last->lock);
        last->wake.wait_for(guard, std::chrono::milliseconds(500), [&] { return last->finished; });
    }
}

int SpeechDispatcherSynthesizer::dispatcherRate(float rate) {
    if (!std::isfinite(rate)) return 0;
    return static_cast<int>(std::lround(std::clamp(rate, -100.0f, 100.0f)));
}

int SpeechDispatcherSynthesizer::dispatcherPitch(float multiplier) {
    if (!std::isfinite(multiplier) || multiplier <= 0) return 0;
    return static_cast<int>(std::lround(std::clamp(100.0f * std::log2(multiplier), -100.0f, 100.0f)));
}

std::shared_ptr<SpeechDispatcherSynthesizer::Worker> SpeechDispatcherSynthesizer::currentWorker() {
    if (worker) return worker;
    // Workers given up while blocked in a call stay until the call returns;
    // while too many are stuck, lines are dropped instead of piling up.
    if (workersAlive >= maxWorkers) return nullptr;
    const std::uint64_t mine = ++generation;
    auto outbox = std::make_shared<Outbox>();
    outbox->scheduler = &scheduler;
    auto made = std::make_shared<Worker>();
    made->options = options;
    made->outbox = outbox;
    // These run on the worker thread: they carry a witness taken here, and
    // the main thread asks it.
    const auto alive = lifetime.witness();
    made->event = [outbox, alive, this, mine](UtteranceId id, int kind) {
        outbox->post([alive, this, mine, id, kind] {
            if (alive) onEvent(mine, id, kind);
        });
    };
    made->lost = [outbox, alive, this, mine] {
        outbox->post([alive, this, mine] {
            if (alive) onLost(mine);
        });
    };
    made->voiceKnown = [outbox, alive, this](std::string name) {
        outbox->post([alive, this, name = std::move(name)] {
            if (alive) voice = name;
        });
    };
    made->answering = [outbox, alive, this, mine](bool answers) {
        outbox->post([alive, this, mine, answers] {
            if (alive && mine == generation && onAnswering) onAnswering(answers);
        });
    };
    made->self = made;
    ++workersAlive;
    std::thread([made] {
        made->run();
        --workersAlive;
    }).detach();
    worker = made;
    return worker;
}

void SpeechDispatcherSynthesizer::abandonWorker() {
    if (!worker) return;
    {
        std::lock_guard guard(worker->outbox->lock);
        worker->outbox->scheduler = nullptr;
    }
    {
        std::lock_guard guard(worker->lock);
        worker->quitting = true;
        worker->commands.clear();
    }
    worker->wake.notify_all();
    worker.reset();
}

void SpeechDispatcherSynthesizer::prepare() {
    auto target = currentWorker();
    if (!target) return;
    {
        std::lock_guard guard(target->lock);
        target->commands.push_back({Worker::Kind::open, 0, {}, 0, 0});
    }
    target->wake.notify_one();
}

UtteranceId SpeechDispatcherSynthesizer::speak(const std::string& text, float rate, float pitch) {
    const UtteranceId id = nextId++;
    const bool first = outstanding.empty();
    outstanding.emplace(id, Outstanding{text});
    if (first) noteProgress();
    auto target = currentWorker();
    if (!target) {
        cancelAllOutstanding(true);
        return id;
    }
    {
        std::lock_guard guard(target->lock);
        target->commands.push_back({Worker::Kind::say, id, text, dispatcherRate(rate), dispatcherPitch(pitch)});
    }
    target->wake.notify_one();
    watch();
    return id;
}

void SpeechDispatcherSynthesizer::stopImmediately() {
    if (worker) {
        {
            std::lock_guard guard(worker->lock);
            // Lines not yet handed to the service are simply not sent.
            std::erase_if(worker->commands,
                          [](const Worker::Command& command) { return command.kind == Worker::Kind::say; });
            worker->commands.push_back({Worker::Kind::cancel, 0, {}, 0, 0});
        }
        worker->wake.notify_one();
    }
    cancelAllOutstanding(false);
}

void SpeechDispatcherSynthesizer::cancelAllOutstanding(bool failed) {
    // Reported at once, so the voice counts as silent straight after a stop;
    // the service's own late notifications for these lines are ignored.
    const auto ended = std::exchange(outstanding, {});
    for (const auto& entry : ended) {
        const UtteranceId id = entry.first;
        scheduler.post(lifetime.guard([this, id, failed] {
            if (failed && onFailed) onFailed(id);
            if (onCancelled) onCancelled(id);
        }));
    }
    if (failed) {
        scheduler.post(lifetime.guard([this] {
            if (onAnswering) onAnswering(false);
        }));
    }
}

void SpeechDispatcherSynthesizer::onEvent(std::uint64_t from, UtteranceId id, int kind) {
    if (from != generation) return;
    const auto found = outstanding.find(id);
    if (found == outstanding.end()) return;
    noteProgress();
    if (kind == begun) {
        found->second.started = true;
        if (onStarted) onStarted(id);
        return;
    }
    outstanding.erase(found);
    if (kind == ended) {
        if (onFinished) onFinished(id);
        return;
    }
    if (kind == failed && onFailed) onFailed(id);
    if (onCancelled) onCancelled(id);
}

void SpeechDispatcherSynthesizer::onLost(std::uint64_t from) {
    if (from != generation) return;
    cancelAllOutstanding(true);
}

void SpeechDispatcherSynthesizer::noteProgress() {
    const std::size_t characters = outstanding.empty() ? 0 : outstanding.begin()->second.text.size();
    progressDeadline = scheduler.now() + options.silenceTimeout + options.perCharacter * static_cast<double>(characters);
}

// While lines are out, checks that the service still answers: a call blocked
// too long, or a line with no news for too long, gives the connection up.
void SpeechDispatcherSynthesizer::watch() {
    if (watchTimer != 0) return;
    watchTimer = scheduler.after(0.25, lifetime.guard([this] {
        watchTimer = 0;
        if (!worker) return;
        const std::int64_t since = worker->busySince;
        const bool blocked = since != 0 && steadyNanoseconds() - since > options.callTimeout * 1e9;
        // A call in progress is the call timeout's business, not silence.
        if (since != 0) noteProgress();
        const bool silent = !outstanding.empty() && scheduler.now() > progressDeadline;
        if (blocked || silent) {
            abandonWorker();
            cancelAllOutstanding(true);
            return;
        }
        if (!outstanding.empty() || since != 0) watch();
    }));
}

}  // namespace vantora
