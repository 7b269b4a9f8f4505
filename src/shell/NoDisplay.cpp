#include "shell/NoDisplay.h"

#include "base/qt/QtScheduler.h"
#include "shell/ShellTexts.h"
#include "speech/spd/SpeechDispatcherSynthesizer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdlib>
#include <iostream>
#include <string_view>

namespace vantora::NoDisplay {

namespace {

// The most the program waits for the speech service to say the sentence.
constexpr int speakingBoundMilliseconds = 10000;

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// Qt takes its platform from QT_QPA_PLATFORM or from a -platform argument.
bool platformChosen(int argc, char** argv) {
    if (isSet("QT_QPA_PLATFORM")) return true;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument == "-platform" || argument == "--platform") return true;
    }
    return false;
}

void sayThroughSpeechService(int argc, char** argv, const std::string& sentence) {
    QCoreApplication application(argc, argv);
    QtScheduler scheduler;
    SpeechDispatcherSynthesizer synthesizer(scheduler, {});
    bool ended = false;
    synthesizer.onFinished = [&](UtteranceId) { ended = true; };
    synthesizer.onCancelled = [&](UtteranceId) { ended = true; };
    synthesizer.speak(sentence, synthesizer.rates().normal, 1);
    const QDeadlineTimer deadline(speakingBoundMilliseconds);
    while (!ended && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

bool displayMissing(int argc, char** argv) {
    return !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY") && !platformChosen(argc, argv);
}

}  // namespace

std::optional<int> refuseWithout(int argc, char** argv) {
    if (!displayMissing(argc, argv)) return std::nullopt;
    return refuseToStart(argc, argv, ShellTexts::noDisplay());
}

int refuseToStart(int argc, char** argv, const std::string& sentence) {
    std::cerr << sentence << std::endl;
    sayThroughSpeechService(argc, argv, sentence);
    return 1;
}

}  // namespace vantora::NoDisplay
