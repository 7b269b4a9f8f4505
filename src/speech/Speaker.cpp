#include "speech/Speaker.h"

#include "speech/ScreenReaderTimings.h"
#include "text/Unicode.h"

#include <algorithm>

namespace vantora {

Speaker::Speaker(Synthesizer& synthesizer, ScreenReader& screenReader, Scheduler& scheduler, const Words& words,
                 ScreenReaderTimings timings)
    : synth(synthesizer),
      reader(screenReader),
      scheduler(scheduler),
      words(words),
      timings(timings),
      screenReaderRunning(screenReader.isRunning()) {
    synth.onFinished = [this](UtteranceId utterance) { heard(utterance); };
    synth.onCancelled = [this](UtteranceId utterance) { heard(utterance); };
    // The change may be reported on any thread: only hand it to the main thread.
    Scheduler* queue = &scheduler;
    reader.setChangeHandler([queue, changed = lifetime.guard([this] { screenReaderMayHaveChanged(); })] {
        queue->post(changed);
    });
}

Speaker::~Speaker() {
    reader.setChangeHandler({});
    synth.onFinished = {};
    synth.onCancelled = {};
    scheduler.cancel(flushItem);
    scheduler.cancel(waitTimer);
}

TimerId Speaker::later(double seconds, std::function<void()> work) {
    return scheduler.after(seconds, lifetime.guard(std::move(work)));
}

// --- Speaking ---------------------------------------------------------------

void Speaker::speak(const Line& line) {
    status(line.text);
    if (!passesLevel(line.channel)) return;
    if (voiceOverMode()) {
        if (line.voiceOverReadsIt) return;
        announce(line.vo.value_or(line.text), line.channel, line.interrupt, line.afterReload);
        return;
    }
    speakWithSystemVoice(line);
}

bool Speaker::passesLevel(Line::Channel channel) const {
    switch (channel) {
        case Line::Channel::answer:
            return true;
        case Line::Channel::help:
            return level == C::speechAll;
        case Line::Channel::nav:
        case Line::Channel::event:
            return level != C::speechNone;
    }
    return false;
}

void Speaker::speakWithSystemVoice(const Line& line) {
    if (spoken) spoken(line.text, std::string(words.systemVoice));
    if (muted) return;
    if (line.interrupt && (synth.isSpeaking() || synth.isPaused())) synth.stopImmediately();
    lastUtterance = synth.speak(line.text, avRate(rate, synth.rates()), avPitch(pitch));
}

void Speaker::stop() {
    synth.stopImmediately();
    buffer.clear();
    scheduler.cancel(flushItem);
    flushItem = 0;
    flushAt.reset();
}

bool Speaker::isSpeaking() const { return synth.isSpeaking(); }

// --- Output mode ------------------------------------------------------------

std::string Speaker::effectiveMode(const std::optional<std::string>& preferred, bool voiceOverRunning) {
    if (preferred == systemMode || (preferred == screenReaderMode && voiceOverRunning)) return *preferred;
    return std::string(voiceOverRunning ? screenReaderMode : systemMode);
}

std::vector<std::string> Speaker::availableModes() const {
    if (screenReaderRunning) return {std::string(screenReaderMode), std::string(systemMode)};
    return {std::string(systemMode)};
}

std::string Speaker::mode() const { return effectiveMode(preferred, screenReaderRunning); }

bool Speaker::voiceOverMode() const {
    if (forceVoiceOver) return *forceVoiceOver;
    return mode() == screenReaderMode;
}

std::string Speaker::systemVoiceName() const { return synth.voiceName(); }

void Speaker::screenReaderMayHaveChanged() {
    const bool running = reader.isRunning();
    if (running == screenReaderRunning) return;
    screenReaderRunning = running;
    const bool toScreenReader = forceVoiceOver ? *forceVoiceOver : effectiveMode(preferred, true) == screenReaderMode;
    // The system voice and the screen reader must never talk over each other.
    if (running && toScreenReader) synth.stopImmediately();
    voiceOverChanged(running);
}

// --- Rate and pitch ---------------------------------------------------------

float Speaker::avRate(int setting, RateRange range) {
    const float steps = static_cast<float>(setting - 5);
    if (setting >= 5) return range.normal + steps * (range.maximum - range.normal) * 0.6f / 5.0f;
    return range.normal + steps * (range.normal - range.minimum) * 0.5f * 0.25f;
}

float Speaker::avPitch(int setting) {
    if (setting >= 5) return 1.0f + static_cast<float>(setting - 5) * 0.2f;
    return 1.0f - static_cast<float>(5 - setting) * 0.125f;
}

// --- Screen-reader announcements ---------------------------------------------

void Speaker::announce(const std::string& text, Line::Channel channel, bool interrupt, bool afterReload) {
    if (spoken) spoken(text, std::string(words.screenReader));
    // A newer cursor position replaces older ones not yet posted.
    if (interrupt && channel == Line::Channel::nav) {
        std::erase_if(buffer, [](const Pending& pending) { return pending.channel == Line::Channel::nav; });
    }
    buffer.push_back(Pending{text, channel, interrupt});
    const double delay = afterReload ? timings.afterReload : timings.joinWindow;
    if (delay <= 0) {
        flush();
        return;
    }
    // The joining window opens with the first line of a burst and never grows.
    const double target = scheduler.now() + delay;
    if (flushAt && target >= *flushAt) return;
    flushAt = target;
    scheduler.cancel(flushItem);
    flushItem = later(delay, [this] { flush(); });
}

void Speaker::flush() {
    scheduler.cancel(flushItem);
    flushItem = 0;
    flushAt.reset();
    if (buffer.empty()) return;
    std::string joined;
    for (const Pending& pending : buffer) {
        if (!joined.empty()) joined += ' ';
        joined += pending.text;
    }
    buffer.clear();
    if (posted) posted(joined, scheduler.now());
    if (!muted) reader.announce(joined, timings.priority);
}

// --- Waiting on speech --------------------------------------------------------

double Speaker::voiceOverEstimate(std::string_view text) const {
    const auto characters = static_cast<double>(Unicode::graphemes(text).size());
    return timings.leadIn + timings.secondsPerCharacter * characters;
}

void Speaker::cancelWait() {
    scheduler.cancel(waitTimer);
    waitTimer = 0;
    waitDone = {};
    waitingOn = 0;
}

void Speaker::finishWait() {
    auto done = std::move(waitDone);
    cancelWait();
    if (done) done();
}

void Speaker::afterSpeech(const std::string& text, double minimum, std::function<void()> done) {
    cancelWait();
    waitDone = std::move(done);
    if (level == C::speechNone || muted) {
        waitHeard = true;
        waitMinimumReached = false;
        startMinimumTimer(minimum);
        return;
    }
    if (voiceOverMode()) {
        waitHeard = true;
        waitTimer = later(std::max(minimum, voiceOverEstimate(text)), [this] { finishWait(); });
        return;
    }
    waitingOn = lastUtterance;
    waitHeard = !synth.isSpeaking();
    waitMinimumReached = false;
    startMinimumTimer(minimum);
}

void Speaker::startMinimumTimer(double minimum) {
    waitTimer = later(minimum, [this] {
        waitTimer = 0;
        waitMinimumReached = true;
        if (waitHeard) finishWait();
    });
}

void Speaker::heard(UtteranceId utterance) {
    if (waitingOn == 0 || waitingOn != utterance) return;
    waitHeard = true;
    if (!waitMinimumReached) return;
    // Kept as the wait's timer, so that cancelling the wait also drops it.
    waitTimer = later(heardGrace, [this, utterance] {
        waitTimer = 0;
        if (waitingOn == utterance) finishWait();
    });
}

void Speaker::sayAndWait(const std::string& text, double upTo, std::function<void()> then) {
    speak(Line{.text = text, .channel = Line::Channel::event});
    const double deadline = scheduler.now() + upTo;
    auto shared = std::make_shared<std::function<void()>>(std::move(then));
    if (voiceOverMode()) {
        later(std::min(upTo, 0.9), [shared] { (*shared)(); });
        return;
    }
    later(0.1, [this, deadline, shared] { poll(deadline, shared); });
}

void Speaker::poll(double deadline, std::shared_ptr<std::function<void()>> then) {
    if ((!voiceOverMode() && !synth.isSpeaking()) || scheduler.now() >= deadline) {
        (*then)();
        return;
    }
    later(0.1, [this, deadline, then] { poll(deadline, then); });
}

}  // namespace vantora
