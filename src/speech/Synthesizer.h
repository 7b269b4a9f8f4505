#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vantora {

// Identifies one utterance handed to a synthesizer; 0 means none.
using UtteranceId = std::uint64_t;

// The slowest, normal and fastest speaking rate a synthesizer accepts.
struct RateRange {
    float minimum;
    float normal;
    float maximum;
};

// A speech synthesizer: queues utterances, stops at once, and reports how
// each utterance ended. Every method is called on the main thread and
// returns without waiting on the speech service.
class Synthesizer {
public:
    virtual ~Synthesizer() = default;

    // Queues the text behind anything still being spoken, at the given rate
    // (within rates()) and pitch multiplier (1 is the voice's normal pitch).
    virtual UtteranceId speak(const std::string& text, float rate, float pitch) = 0;

    // Stops the current utterance at once and drops the queued ones; an
    // utterance handed over right after the stop is spoken.
    virtual void stopImmediately() = 0;

    // Whether an utterance is being spoken or waits its turn.
    virtual bool isSpeaking() const = 0;
    virtual bool isPaused() const = 0;

    virtual RateRange rates() const = 0;

    // A short description of the voice in use, or "none" when unknown.
    virtual std::string voiceName() const = 0;

    // Asks, without waiting, whether the voice's service answers (again); the
    // answer comes through onAnswering. Voices without a service ignore it.
    virtual void prepare() {}

    // Called on the main thread. Every utterance ends with exactly one call
    // of finished or cancelled, with its id; started may be missing.
    std::function<void(UtteranceId)> onStarted;
    std::function<void(UtteranceId)> onFinished;
    std::function<void(UtteranceId)> onCancelled;
    // Called on the main thread, just before cancelled, for an utterance
    // given up because the voice's service did not answer (missing, refused
    // to start, hung or died).
    std::function<void(UtteranceId)> onFailed;
    // Called on the main thread when the service has been found answering
    // (true) or not answering (false).
    std::function<void(bool)> onAnswering;
};

}  // namespace vantora
