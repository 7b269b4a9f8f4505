#include "speech/espeak/EspeakSynthesizer.h"

#include "speech/SpeechTexts.h"
#include "speech/espeak/EspeakLibrary.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vantora {

namespace {

constexpr RateRange espeakRates{espeakRATE_MINIMUM, espeakRATE_NORMAL, espeakRATE_MAXIMUM};
// How often a worker waiting for its line to be heard looks at the stream.
constexpr auto playbackPoll = std::chrono::milliseconds(10);

// eSpeak NG keeps one engine per process: whoever synthesises holds this.
// Never destroyed, as a worker may still be ending while the program exits.
std::mutex& engineLock = *new std::mutex;
// The engine's sample rate once initialised, under engineLock.
int engineRate = 0;

}  // namespace

struct EspeakSynthesizer::Worker {
    struct Line {
        UtteranceId id;
        std::string text;
        int rate;
        int pitch;
        std::uint64_t generation;
    };

    explicit Worker(const Options& options) : options(options), stream(options.device) {}

    Options options;
    OpenAlStream stream;
    // Called on the worker thread; they only post to the main thread.
    std::function<void(UtteranceId)> started;
    std::function<void(UtteranceId, bool finished)> ended;
    std::function<void(UtteranceId)> firstSamples;

    std::mutex lock;
    std::condition_variable wake;
    std::deque<Line> lines;
    bool quitting = false;
    // Moves on with every stop: a line of an older generation is dropped.
    std::atomic<std::uint64_t> generation{0};
    std::thread thread;

    // Worker thread only.
    bool voiceChosen = false;
    const Line* current = nullptr;
    bool firstQueued = false;

    void run();
    void say(const Line& line);
    bool synthesise(const Line& line);
    bool ready();
    bool stopped(const Line& line) const { return line.generation != generation; }
    enum class Playback { heard, stopped, lost };
    Playback waitUntilHeard(const Line& line);
    int samples(short* wav, int count);
};

namespace {

thread_local EspeakSynthesizer::Worker* synthesising = nullptr;

int onSynthesis(short* wav, int count, espeak_EVENT*) {
    return synthesising != nullptr ? synthesising->samples(wav, count) : 1;
}

}  // namespace

// --- Worker thread ------------------------------------------------------------

void EspeakSynthesizer::Worker::run() {
    for (;;) {
        Line line;
        {
            std::unique_lock guard(lock);
            wake.wait(guard, [this] { return quitting || !lines.empty(); });
            if (quitting) break;
            line = std::move(lines.front());
            lines.pop_front();
        }
        say(line);
    }
    stream.close();
}

// Initialises the engine on first use, and opens the stream again after a
// lost device. Called under engineLock.
bool EspeakSynthesizer::Worker::ready() {
    const EspeakLibrary* espeak = EspeakLibrary::get();
    if (espeak == nullptr) return false;
    if (engineRate <= 0) {
        engineRate = espeak->initialize(AUDIO_OUTPUT_SYNCHRONOUS, options.chunkMilliseconds, nullptr,
                                        espeakINITIALIZE_DONT_EXIT);
        if (engineRate <= 0) return false;
        espeak->setSynthCallback(onSynthesis);
    }
    if (!voiceChosen) voiceChosen = espeak->setVoiceByName(options.voice.c_str()) == EE_OK;
    if (stream.connected()) return true;
    if (!stream.open()) return false;
    stream.setGain(options.gain);
    return true;
}

// A line without an id only gets the engine and the device ready.
void EspeakSynthesizer::Worker::say(const Line& line) {
    if (stopped(line)) return;
    const bool made = synthesise(line);
    if (line.id == 0) return;
    if (!made) {
        ended(line.id, false);
        return;
    }
    // A stopped line has been reported by the main thread already.
    const Playback playback = stopped(line) ? Playback::stopped : waitUntilHeard(line);
    if (playback == Playback::heard) {
        ended(line.id, true);
        return;
    }
    stream.stop();
    if (playback == Playback::lost) {
        stream.close();
        ended(line.id, false);
    }
}

// The engine is held only while it synthesises, which is much faster than
// the line is played.
bool EspeakSynthesizer::Worker::synthesise(const Line& line) {
    std::lock_guard engine(engineLock);
    if (!ready()) return false;
    if (line.id == 0) return true;
    const EspeakLibrary& espeak = *EspeakLibrary::get();
    espeak.setParameter(espeakRATE, line.rate, 0);
    espeak.setParameter(espeakPITCH, line.pitch, 0);
    current = &line;
    firstQueued = false;
    synthesising = this;
    espeak.synth(line.text.c_str(), line.text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    synthesising = nullptr;
    current = nullptr;
    return true;
}

int EspeakSynthesizer::Worker::samples(short* wav, int count) {
    if (current == nullptr || stopped(*current)) return 1;
    if (wav == nullptr || count <= 0) return 0;
    stream.queue(wav, static_cast<std::size_t>(count), engineRate);
    if (!firstQueued) {
        firstQueued = true;
        if (firstSamples) firstSamples(current->id);
        started(current->id);
    }
    return 0;
}

EspeakSynthesizer::Worker::Playback EspeakSynthesizer::Worker::waitUntilHeard(const Line& line) {
    std::unique_lock guard(lock);
    for (;;) {
        if (quitting || stopped(line)) return Playback::stopped;
        if (!stream.connected()) return Playback::lost;
        if (!stream.playing()) return Playback::heard;
        wake.wait_for(guard, playbackPoll);
    }
}

// --- Main thread --------------------------------------------------------------

// The worker's thread, engine and device wait for the first line.
EspeakSynthesizer::EspeakSynthesizer(Scheduler& scheduler, Options chosen)
    : scheduler(scheduler), options(std::move(chosen)), worker(std::make_unique<Worker>(options)) {
    const auto alive = lifetime.witness();
    Scheduler* queue = &scheduler;
    worker->started = [queue, alive, this](UtteranceId started) {
        queue->post([alive, this, started] {
            if (alive && outstanding.contains(started) && onStarted) onStarted(started);
        });
    };
    worker->ended = [queue, alive, this](UtteranceId ended, bool finished) {
        queue->post([alive, this, ended, finished] {
            if (alive) report(ended, finished);
        });
    };
}

EspeakSynthesizer::~EspeakSynthesizer() {
    if (!worker->thread.joinable()) return;
    {
        std::lock_guard guard(worker->lock);
        worker->quitting = true;
        ++worker->generation;
        worker->lines.clear();
    }
    worker->wake.notify_all();
    worker->thread.join();
}

RateRange EspeakSynthesizer::rates() const { return espeakRates; }

std::string EspeakSynthesizer::voiceName() const { return SpeechTexts::ownVoiceName(options.voice); }

int EspeakSynthesizer::espeakPitch(float multiplier) {
    if (!std::isfinite(multiplier) || multiplier <= 0) return 50;
    return static_cast<int>(std::lround(std::clamp(50.0f + 50.0f * std::log2(multiplier), 0.0f, 100.0f)));
}

UtteranceId EspeakSynthesizer::speak(const std::string& text, float rate, float pitch) {
    const UtteranceId id = nextId++;
    outstanding.insert(id);
    startWorker();
    const float words = std::isfinite(rate) ? std::clamp(rate, espeakRates.minimum, espeakRates.maximum)
                                            : espeakRates.normal;
    {
        std::lock_guard guard(worker->lock);
        worker->lines.push_back(
            {id, text, static_cast<int>(std::lround(words)), espeakPitch(pitch), worker->generation.load()});
    }
    worker->wake.notify_one();
    return id;
}

void EspeakSynthesizer::startWorker() {
    if (worker->thread.joinable()) return;
    worker->firstSamples = firstSamplesQueued;
    worker->thread = std::thread([target = worker.get()] { target->run(); });
}

void EspeakSynthesizer::prepare() {
    startWorker();
    {
        std::lock_guard guard(worker->lock);
        worker->lines.push_back({0, {}, 0, 0, worker->generation.load()});
    }
    worker->wake.notify_one();
}

void EspeakSynthesizer::stopImmediately() {
    {
        std::lock_guard guard(worker->lock);
        ++worker->generation;
        worker->lines.clear();
    }
    worker->wake.notify_one();
    cancelAllOutstanding();
}

void EspeakSynthesizer::cancelAllOutstanding() {
    for (const UtteranceId id : std::exchange(outstanding, {})) {
        scheduler.post(lifetime.guard([this, id] {
            if (onCancelled) onCancelled(id);
        }));
    }
}

void EspeakSynthesizer::report(UtteranceId id, bool finished) {
    if (outstanding.erase(id) == 0) return;
    if (finished && onFinished) onFinished(id);
    if (!finished && onCancelled) onCancelled(id);
}

std::vector<float> EspeakSynthesizer::render(std::size_t frames) {
    return worker->stream.render(frames);
}

}  // namespace vantora
