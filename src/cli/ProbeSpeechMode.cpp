#include "cli/ProbeSpeechMode.h"

#include "base/qt/QtScheduler.h"
#include "speech/espeak/EspeakSynthesizer.h"
#include "speech/spd/SpeechDispatcherSynthesizer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace vantora::ProbeSpeechMode {

namespace {

// Runs the event loop for the given time.
void runLoop(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

std::string quotedList(const std::vector<std::string>& texts) {
    std::string list = "[";
    for (const std::string& text : texts) {
        if (list.size() > 1) list += ", ";
        list += "\"" + text + "\"";
    }
    return list + "]";
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

int probeSpeech(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QtScheduler scheduler;
    SpeechDispatcherSynthesizer::Options options;
    options.volume = -100;
    SpeechDispatcherSynthesizer system(scheduler, options);
    EspeakSynthesizer::Options ownOptions;
    ownOptions.gain = 0;
    EspeakSynthesizer own(scheduler, ownOptions);

    bool refused = false;
    system.onAnswering = [&](bool answers) { refused = !answers; };
    system.prepare();
    for (int slice = 0; slice < 60 && system.voiceName() == "none" && !refused; ++slice) runLoop(0.05);
    const std::string systemVoice = system.voiceName();
    // Without the speech service the check runs on the program's own voice.
    Synthesizer& synth = systemVoice == "none" ? static_cast<Synthesizer&>(own) : system;
    const std::string voice = synth.voiceName();
    std::cout << "system voice (NSSpeechSynthesizer.defaultVoice): " << systemVoice << "\n";
    std::cout << "AVSpeech voice used                          : " << (voice == "none" ? "none (none)" : voice)
              << "\n";

    std::map<UtteranceId, std::string> texts;
    std::vector<std::string> started, finished, cancelled;
    synth.onStarted = [&](UtteranceId id) { started.push_back(texts[id]); };
    synth.onFinished = [&](UtteranceId id) { finished.push_back(texts[id]); };
    synth.onCancelled = [&](UtteranceId id) { cancelled.push_back(texts[id]); };
    const auto say = [&](const std::string& text) {
        texts[synth.speak(text, synth.rates().normal, 1)] = text;
    };

    say("first line, long enough to still be speaking when it is interrupted");
    runLoop(0.08);
    synth.stopImmediately();
    say("second line, spoken straight after stop");
    runLoop(0.3);
    synth.stopImmediately();
    say("third");
    const auto thirdFinished = [&] { return std::find(finished.begin(), finished.end(), "third") != finished.end(); };
    for (int slice = 0; slice < 160 && !thirdFinished(); ++slice) runLoop(0.05);

    std::cout << "started : " << quotedList(started) << "\n";
    std::cout << "finished: " << quotedList(finished) << "\n";
    std::cout << "cancelled: " << quotedList(cancelled) << "\n";
    const bool secondStarted =
        std::any_of(started.begin(), started.end(), [](const std::string& text) { return startsWith(text, "second"); });
    if (secondStarted && thirdFinished()) {
        std::cout << "speak after stopSpeaking(.immediate) is NOT dropped\n";
        return 0;
    }
    std::cout << "a line after stop WAS dropped\n";
    return 1;
}

}  // namespace vantora::ProbeSpeechMode
