#include "cli/SpeechServiceCheck.h"

#include "base/qt/QtScheduler.h"
#include "speech/spd/SpeechDispatcherSynthesizer.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace vantora::SelfTest {

Outcome speechService(double seconds) {
    QtScheduler scheduler;
    SpeechDispatcherSynthesizer::Options options;
    options.volume = -100;
    options.callTimeout = std::min(options.callTimeout, seconds);
    SpeechDispatcherSynthesizer synthesizer(scheduler, options);
    // A service that libspeechd starts on demand may take a few seconds to
    // come up; asking again lets a late one still answer within the bound.
    const QDeadlineTimer deadline(static_cast<qint64>(seconds * 1000));
    while (synthesizer.voiceName() == "none" && !deadline.hasExpired()) {
        synthesizer.prepare();
        QEventLoop loop;
        QTimer::singleShot(250, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (synthesizer.voiceName() == "none") {
        return {false, "speech-dispatcher did not answer within " + std::to_string(static_cast<int>(seconds)) +
                           " seconds, so the program cannot speak without a screen reader"};
    }
    return {true, "speech-dispatcher answers with " + synthesizer.voiceName()};
}

}  // namespace vantora::SelfTest
