#pragma once

#include "base/Scheduler.h"
#include "speech/Synthesizer.h"

#include <deque>
#include <string>
#include <vector>

namespace vantora::testing {

// A synthesizer that speaks nothing: it queues utterances in order and ends
// them when the test says so, reporting each end through the scheduler's
// main-thread hand-off as the real one does.
class FakeSynthesizer final : public Synthesizer {
public:
    struct Utterance {
        UtteranceId id;
        std::string text;
        float rate;
        float pitch;
    };

    explicit FakeSynthesizer(Scheduler& scheduler, RateRange range = {-100, 0, 100})
        : scheduler(scheduler), range(range) {}

    UtteranceId speak(const std::string& text, float rate, float pitch) override;
    void stopImmediately() override;
    bool isSpeaking() const override { return !queue.empty(); }
    bool isPaused() const override { return false; }
    RateRange rates() const override { return range; }
    std::string voiceName() const override { return name; }
    void prepare() override { ++prepares; }

    // The service stops answering: every queued utterance is given up as
    // failed, and the loss of the service is reported.
    void failAll();
    // The service is found answering, or not.
    void answer(bool answers);

    // The utterance being spoken ends normally.
    void finishCurrent();

    std::vector<Utterance> handedOver;  // every utterance, in order
    std::vector<std::string> finished;
    std::vector<std::string> cancelled;
    std::vector<std::string> failed;
    int stops = 0;
    int prepares = 0;
    std::string name = "fake (en)";

private:
    void report(std::function<void(UtteranceId)>& callback, UtteranceId id);

    Scheduler& scheduler;
    RateRange range;
    std::deque<Utterance> queue;
    UtteranceId nextId = 1;
};

}  // namespace vantora::testing
