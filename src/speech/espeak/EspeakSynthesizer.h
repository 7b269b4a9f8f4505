#pragma once

#include "base/Lifetime.h"
#include "base/Scheduler.h"
#include "sound/openal/OpenAlStream.h"
#include "speech/Synthesizer.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vantora {

// The program's own voice: eSpeak NG synthesising into memory, played on an
// OpenAL stream of its own at full gain (the music never ducks it). Nothing
// is set up until the first line or prepare(): then a worker thread starts,
// initialises eSpeak NG and opens the device. The worker speaks one line at a time,
// queueing each chunk as soon as it is made; a stop drops the queued lines,
// makes the synthesis give up at its next chunk and silences the stream.
// Every method is called on the main thread; reports come through the
// scheduler.
class EspeakSynthesizer final : public Synthesizer {
public:
    struct Options {
        OpenAlStream::Device device = OpenAlStream::Device::system;
        // eSpeak NG's voice, by its name or language.
        std::string voice = "en";
        // How much sound each synthesis chunk holds.
        int chunkMilliseconds = 20;
        float gain = 1.0f;
    };

    EspeakSynthesizer(Scheduler& scheduler, Options options);
    ~EspeakSynthesizer() override;
    EspeakSynthesizer(const EspeakSynthesizer&) = delete;
    EspeakSynthesizer& operator=(const EspeakSynthesizer&) = delete;

    UtteranceId speak(const std::string& text, float rate, float pitch) override;
    void stopImmediately() override;
    bool isSpeaking() const override { return !outstanding.empty(); }
    bool isPaused() const override { return false; }
    // eSpeak NG's words per minute.
    RateRange rates() const override;
    std::string voiceName() const override;
    // Starts the worker, the engine and the device ahead of the first line.
    void prepare() override;

    // eSpeak NG's pitch (0 to 100, 50 the voice's normal) for a multiplier.
    static int espeakPitch(float multiplier);

    // Loopback device only, from any thread: mixes the next frames.
    std::vector<float> render(std::size_t frames);
    // Called on the worker thread when a line's first samples are queued;
    // set before the first line.
    std::function<void(UtteranceId)> firstSamplesQueued;

    struct Worker;

private:
    void startWorker();
    void report(UtteranceId id, bool finished);
    void cancelAllOutstanding();

    Scheduler& scheduler;
    Options options;
    Lifetime lifetime;
    std::unique_ptr<Worker> worker;
    UtteranceId nextId = 1;
    std::set<UtteranceId> outstanding;
};

}  // namespace vantora
