#pragma once

#include "base/Lifetime.h"
#include "base/Scheduler.h"
#include "speech/Synthesizer.h"

#include <deque>
#include <string>

namespace vantora {

// Speaks with the system voice while its service answers, and with the
// program's own voice while it does not: missing, refusing to start, hung or
// dead. A line the system voice gives up on is spoken by the own voice; the
// first line in that state is preceded by a short notice, once. While the
// service does not answer it is asked again now and then, and at each line
// the own voice speaks; at the first line after it answers, speech goes
// back to it. The own voice is readied as soon as the service is found not
// answering. Lines keep their order
// across the two voices: a line waits until the lines before it on the
// other voice have ended. Main thread only; both voices report through the
// scheduler.
class FallbackRouter final : public Synthesizer {
public:
    // How long after the service stopped answering it is asked again; the
    // wait doubles up to the longest.
    static constexpr double firstProbe = 2.0;
    static constexpr double longestProbe = 60.0;

    FallbackRouter(Synthesizer& system, Synthesizer& own, Scheduler& scheduler);
    ~FallbackRouter() override;
    FallbackRouter(const FallbackRouter&) = delete;
    FallbackRouter& operator=(const FallbackRouter&) = delete;

    UtteranceId speak(const std::string& text, float rate, float pitch) override;
    void stopImmediately() override;
    bool isSpeaking() const override { return !lines.empty(); }
    bool isPaused() const override { return false; }
    // The system voice's range; lines for the own voice are translated.
    RateRange rates() const override { return system.rates(); }
    // The voice the next line goes to.
    std::string voiceName() const override;
    void prepare() override { system.prepare(); }

    bool usingOwnVoice() const { return !systemAnswers; }

    // The rate at the same place within `to` as rate is within `from`,
    // measured from the normal rate towards either end.
    static float translateRate(float rate, RateRange from, RateRange to);

private:
    enum class Voice { none, system, own };
    struct Pending {
        UtteranceId id;
        std::string text;
        float rate;
        float pitch;
        Voice voice = Voice::none;
        UtteranceId inner = 0;
    };

    void listenTo(Synthesizer& voice, Voice which);
    Pending* find(Voice voice, UtteranceId inner);
    void ended(Voice voice, UtteranceId inner, bool finished);
    void failed(UtteranceId inner);
    void answering(bool answers);
    void pump();
    void send(Pending& line, Voice voice);
    void probe();
    void scheduleProbe();

    Synthesizer& system;
    Synthesizer& own;
    Scheduler& scheduler;
    Lifetime lifetime;
    std::deque<Pending> lines;
    UtteranceId nextId = 1;
    bool systemAnswers = true;
    bool noticeGiven = false;
    double probeDelay = firstProbe;
    TimerId probeTimer = 0;
    double lastProbe = 0;
};

}  // namespace vantora
