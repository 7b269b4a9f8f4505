#pragma once

#include "settings/SpeechLevels.h"
#include "base/Lifetime.h"
#include "base/Listeners.h"
#include "base/Words.h"
#include "base/Scheduler.h"
#include "nav/Line.h"
#include "speech/ScreenReader.h"
#include "speech/ScreenReaderTimings.h"
#include "speech/Synthesizer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantora {

// The one place where spoken output leaves the program. Each line is shown
// (status), gated by the spoken-feedback level, then either spoken with the
// system voice or joined into an announcement for the running screen reader.
// Also offers waiting until a line has been heard. Main thread only.
class Speaker {
public:
    // An announcement waiting to be joined and posted.
    struct Pending {
        std::string text;
        Line::Channel channel;
        bool interrupt;
        bool operator==(const Pending&) const = default;
    };

    static constexpr std::string_view screenReaderMode = "screen_reader";
    static constexpr std::string_view systemMode = "system";
    // How long after a heard utterance a waiting step goes on.
    static constexpr double heardGrace = 0.3;

    // The words name the two outputs to `spoken`; they must outlive the speaker.
    Speaker(Synthesizer& synthesizer, ScreenReader& screenReader, Scheduler& scheduler, const Words& words,
            ScreenReaderTimings timings = {});
    ~Speaker();
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    Listeners<std::string> status;
    Listeners<bool> voiceOverChanged;
    // Every line that goes out, with the output it goes to: the profile's
    // system voice ("Mac voice") or screen reader ("VoiceOver").
    std::function<void(const std::string& text, const std::string& via)> spoken;
    std::string level{C::defaultSpeechLevel};
    int rate = 5;
    int pitch = 5;
    std::optional<std::string> preferred;

    // Lines are shown and timed as usual but nothing reaches the voice or
    // the screen reader.
    bool muted = false;
    // Takes the screen reader as running, or not, whatever it reports.
    std::optional<bool> forceVoiceOver;
    // Every announcement as it is posted, with the time.
    std::function<void(const std::string& text, double when)> posted;

    void speak(const Line& line);
    void stop();
    bool isSpeaking() const;
    bool voiceOverRunning() const { return screenReaderRunning; }
    std::vector<std::string> availableModes() const;
    std::string mode() const;
    bool voiceOverMode() const;
    std::string systemVoiceName() const;

    static std::string effectiveMode(const std::optional<std::string>& preferred, bool voiceOverRunning);
    static float avRate(int setting, RateRange range);
    static float avPitch(int setting);
    // How long the screen reader takes to say the text.
    double voiceOverEstimate(std::string_view text) const;
    const ScreenReaderTimings& screenReaderTimings() const { return timings; }

    // Runs done once the last line has been heard and at least minimum
    // seconds have passed. A new wait replaces the old one.
    void afterSpeech(const std::string& text, double minimum, std::function<void()> done);
    void cancelWait();
    // Speaks text as an interrupting event line and runs then when it has
    // been spoken or upTo seconds have passed.
    void sayAndWait(const std::string& text, double upTo, std::function<void()> then);
    // An utterance finished or was cancelled.
    void heard(UtteranceId utterance);

    const std::vector<Pending>& pendingAnnouncements() const { return buffer; }

private:
    bool passesLevel(Line::Channel channel) const;
    void speakWithSystemVoice(const Line& line);
    void announce(const std::string& text, Line::Channel channel, bool interrupt, bool afterReload);
    void flush();
    void screenReaderMayHaveChanged();
    void startMinimumTimer(double minimum);
    void finishWait();
    void poll(double deadline, std::shared_ptr<std::function<void()>> then);
    // Schedules work that runs only while this speaker exists.
    TimerId later(double seconds, std::function<void()> work);

    Synthesizer& synth;
    ScreenReader& reader;
    Scheduler& scheduler;
    const Words& words;
    const ScreenReaderTimings timings;
    Lifetime lifetime;
    bool screenReaderRunning;

    UtteranceId waitingOn = 0;
    std::function<void()> waitDone;
    TimerId waitTimer = 0;
    bool waitMinimumReached = false;
    bool waitHeard = false;

    std::vector<Pending> buffer;
    std::optional<double> flushAt;
    TimerId flushItem = 0;
    UtteranceId lastUtterance = 0;
};

}  // namespace vantora
