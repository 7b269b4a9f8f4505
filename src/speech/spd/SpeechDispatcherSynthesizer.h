#pragma once

#include "base/Lifetime.h"
#include "base/Scheduler.h"
#include "speech/Synthesizer.h"

#include <map>
#include <memory>
#include <string>

namespace vantora {

// The system voice through speech-dispatcher (libspeechd). No libspeechd call
// is made on the main thread: one worker thread owns the connection and
// takes commands from a queue; notifications are handed to the main thread
// through the scheduler. A service that stops answering is given up after a
// bounded time, its lines are reported cancelled, and the next line tries a
// fresh connection, so speech comes back when the service does.
class SpeechDispatcherSynthesizer final : public Synthesizer {
public:
    struct Options {
        std::string clientName = "vantora";
        // Let libspeechd start the service when it is not running.
        bool autospawn = true;
        // speech-dispatcher's volume, -100 (silent) to 100; 0 is normal.
        int volume = 0;
        // A libspeechd call blocked longer than this means the service hangs.
        double callTimeout = 2.0;
        // An utterance with no news for this long, plus perCharacter for each
        // of its bytes, is given up as cancelled.
        double silenceTimeout = 5.0;
        double perCharacter = 0.2;
        // The rate (within rateRange) and pitch multiplier each connection is
        // set to as it opens, so that lines at them need no setting of their
        // own before they are spoken.
        float rate = 0;
        float pitch = 1;
    };

    static constexpr RateRange rateRange{-100, 0, 100};

    SpeechDispatcherSynthesizer(Scheduler& scheduler, Options options);
    ~SpeechDispatcherSynthesizer() override;

    // Opens the connection ahead of the first line, off the main thread.
    void prepare() override;

    UtteranceId speak(const std::string& text, float rate, float pitch) override;
    void stopImmediately() override;
    bool isSpeaking() const override { return !outstanding.empty(); }
    bool isPaused() const override { return false; }
    RateRange rates() const override { return rateRange; }
    // The output module and language, as "espeak-ng (en)", once connected.
    std::string voiceName() const override { return voice; }

    // speech-dispatcher's rate and pitch (-100 to 100, 0 the voice's normal)
    // for a rate within rates() and a pitch multiplier.
    static int dispatcherRate(float rate);
    static int dispatcherPitch(float multiplier);

    struct Worker;

private:
    struct Outstanding {
        std::string text;
        bool started = false;
    };

    std::shared_ptr<Worker> currentWorker();
    void abandonWorker();
    void report(UtteranceId id, bool finished);
    // failed: the service did not answer, rather than a stop.
    void cancelAllOutstanding(bool failed);
    void onEvent(std::uint64_t generation, UtteranceId id, int kind);
    void onLost(std::uint64_t generation);
    void noteProgress();
    void watch();

    Scheduler& scheduler;
    Options options;
    Lifetime lifetime;
    std::shared_ptr<Worker> worker;
    std::uint64_t generation = 0;
    UtteranceId nextId = 1;
    std::map<UtteranceId, Outstanding> outstanding;
    std::string voice = "none";
    double progressDeadline = 0;
    TimerId watchTimer = 0;
};

}  // namespace vantora
