#include "speech/FallbackRouter.h"

#include "speech/SpeechTexts.h"

#include <algorithm>
#include <utility>

namespace vantora {

FallbackRouter::FallbackRouter(Synthesizer& system, Synthesizer& own, Scheduler& scheduler)
    : system(system), own(own), scheduler(scheduler) {
    listenTo(system, Voice::system);
    listenTo(own, Voice::own);
    system.onFailed = [this](UtteranceId inner) { failed(inner); };
    system.onAnswering = [this](bool answers) { answering(answers); };
}

FallbackRouter::~FallbackRouter() {
    scheduler.cancel(probeTimer);
    for (Synthesizer* voice : {&system, &own}) {
        voice->onStarted = {};
        voice->onFinished = {};
        voice->onCancelled = {};
        voice->onFailed = {};
        voice->onAnswering = {};
    }
}

void FallbackRouter::listenTo(Synthesizer& voice, Voice which) {
    voice.onStarted = [this, which](UtteranceId inner) {
        const Pending* line = find(which, inner);
        if (line != nullptr && onStarted) onStarted(line->id);
    };
    voice.onFinished = [this, which](UtteranceId inner) { ended(which, inner, true); };
    voice.onCancelled = [this, which](UtteranceId inner) { ended(which, inner, false); };
}

FallbackRouter::Pending* FallbackRouter::find(Voice voice, UtteranceId inner) {
    const auto found =
        std::ranges::find_if(lines, [&](const Pending& line) { return line.voice == voice && line.inner == inner; });
    return found == lines.end() ? nullptr : &*found;
}

UtteranceId FallbackRouter::speak(const std::string& text, float rate, float pitch) {
    const UtteranceId id = nextId++;
    lines.push_back(Pending{id, text, rate, pitch});
    pump();
    return id;
}

void FallbackRouter::stopImmediately() {
    system.stopImmediately();
    own.stopImmediately();
    // Reported at once, so the router counts as silent straight after a stop;
    // the voices' own reports for these lines find nothing any more.
    for (const Pending& line : std::exchange(lines, {})) {
        scheduler.post(lifetime.guard([this, id = line.id] {
            if (onCancelled) onCancelled(id);
        }));
    }
}

std::string FallbackRouter::voiceName() const { return systemAnswers ? system.voiceName() : own.voiceName(); }

float FallbackRouter::translateRate(float rate, RateRange from, RateRange to) {
    if (rate >= from.normal) {
        const float span = from.maximum - from.normal;
        const float share = span > 0 ? std::min((rate - from.normal) / span, 1.0f) : 0.0f;
        return to.normal + share * (to.maximum - to.normal);
    }
    const float span = from.normal - from.minimum;
    const float share = span > 0 ? std::min((from.normal - rate) / span, 1.0f) : 0.0f;
    return to.normal - share * (to.normal - to.minimum);
}

void FallbackRouter::ended(Voice voice, UtteranceId inner, bool finished) {
    const auto found =
        std::ranges::find_if(lines, [&](const Pending& line) { return line.voice == voice && line.inner == inner; });
    if (found == lines.end()) return;
    const UtteranceId id = found->id;
    lines.erase(found);
    if (finished && onFinished) onFinished(id);
    if (!finished && onCancelled) onCancelled(id);
    pump();
}

// The line goes back to waiting, and is spoken by the own voice in its turn.
void FallbackRouter::failed(UtteranceId inner) {
    Pending* line = find(Voice::system, inner);
    if (line != nullptr) {
        line->voice = Voice::none;
        line->inner = 0;
    }
    answering(false);
    pump();
}

void FallbackRouter::answering(bool answers) {
    if (answers == systemAnswers) return;
    systemAnswers = answers;
    scheduler.cancel(probeTimer);
    probeTimer = 0;
    probeDelay = firstProbe;
    if (answers) {
        noticeGiven = false;
    } else {
        lastProbe = scheduler.now();
        scheduleProbe();
        own.prepare();
    }
    pump();
}

// Hands waiting lines, in order, to the voice now in use; a line waits while
// an earlier one is still with the other voice.
void FallbackRouter::pump() {
    const Voice target = systemAnswers ? Voice::system : Voice::own;
    for (Pending& line : lines) {
        if (line.voice == Voice::none) {
            send(line, target);
        } else if (line.voice != target) {
            return;
        }
    }
}

void FallbackRouter::send(Pending& line, Voice voice) {
    line.voice = voice;
    if (voice == Voice::system) {
        line.inner = system.speak(line.text, line.rate, line.pitch);
        return;
    }
    std::string text = line.text;
    if (!noticeGiven) {
        text = SpeechTexts::ownVoiceNotice() + " " + text;
        noticeGiven = true;
    }
    line.inner = own.speak(text, translateRate(line.rate, system.rates(), own.rates()), line.pitch);
    // Someone is listening: the service is asked again now, and soon after.
    if (scheduler.now() - lastProbe >= firstProbe) {
        probeDelay = firstProbe;
        probe();
    }
}

void FallbackRouter::probe() {
    lastProbe = scheduler.now();
    system.prepare();
    scheduleProbe();
}

void FallbackRouter::scheduleProbe() {
    scheduler.cancel(probeTimer);
    probeTimer = scheduler.after(probeDelay, lifetime.guard([this] {
        probeTimer = 0;
        if (systemAnswers) return;
        probeDelay = std::min(probeDelay * 2, longestProbe);
        probe();
    }));
}

}  // namespace vantora
