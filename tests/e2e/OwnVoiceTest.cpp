#include "PrivateSpeechDispatcher.h"
#include "ProgramProcesses.h"
#include "speech/SpeechTexts.h"
#include "support/ScratchFolder.h"
#include "support/sanitizer/KnownLibraryLeaks.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

// The leaks inside system libraries that LeakSanitizer passes over, linked
// into every test program.
namespace vantora {
namespace {

using testing::waitFor;

// Recorded from the null sink: 16-bit mono at 16 kHz, judged in 10 ms blocks.
constexpr int captureRate = 16000;
constexpr qsizetype bytesPerBlock = captureRate / 100 * 2;
constexpr int audiblePeak = 300;

// The real program with no speech service at all: the private
// speech-dispatcher is killed at once and cannot be started again, while
// its PulseAudio stays up as the program's sound output, recorded from the
// monitor of its null sink. Music and effects are silenced, so whatever is
// heard is speech.
class OwnVoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs a display (./test runs under xvfb-run)";
        ASSERT_TRUE(speech.started()) << speech.problem();
        speech.kill();
    }

    void TearDown() override {
        for (QProcess* process : {&program, &recorder}) {
            if (process->state() == QProcess::NotRunning) continue;
            process->kill();
            process->waitForFinished(10000);
        }
    }

    QString folder() const { return QString::fromStdString(scratch.path()); }

    QProcessEnvironment withoutSpeechService() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", folder());
        environment.insert("SPEECHD_CMD", "/nonexistent/speech-dispatcher");
        environment.insert("PULSE_SERVER", QString::fromStdString(speech.pulseServer()));
        environment.insert("ALSOFT_DRIVERS", "pulse");
        // libspeechd leaks the reason a start failed; a sanitized program
        // passes over it as the tests do.
        const std::string leakOptions = testing::knownLeaksOptions(scratch.file("known-leaks.txt"));
        environment.insert("LSAN_OPTIONS", QString::fromStdString(leakOptions));
        return environment;
    }

    void quietSettings() {
        QDir().mkpath(folder() + "/Vantora");
        QFile settings(folder() + "/Vantora/settings.json");
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"fn_notice_given": true, "music_volume": 0, "sound_volume": 0})");
    }

    void record() {
        recorder.setProcessEnvironment(withoutSpeechService());
        recorder.setStandardOutputFile(folder() + "/heard.raw");
        recorder.start("parec", {"--device=silent.monitor", "--format=s16le", "--channels=1",
                                 "--rate=" + QString::number(captureRate), "--raw",
                                 // Otherwise it hands over two seconds at a time.
                                 "--latency-msec=50"});
        ASSERT_TRUE(recorder.waitForStarted(10000));
    }

    // How many 10 ms blocks of the recording so far hold sound.
    std::size_t audibleBlocks() const {
        QFile heard(folder() + "/heard.raw");
        if (!heard.open(QIODevice::ReadOnly)) return 0;
        const QByteArray bytes = heard.readAll();
        std::size_t audible = 0;
        for (qsizetype block = 0; block + bytesPerBlock <= bytes.size(); block += bytesPerBlock) {
            int peak = 0;
            for (qsizetype at = block; at < block + bytesPerBlock; at += 2) {
                const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                                              (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
                peak = std::max(peak, std::abs(static_cast<int>(sample)));
            }
            if (peak > audiblePeak) ++audible;
        }
        return audible;
    }

    testing::PrivateSpeechDispatcher speech;
    testing::ScratchFolder scratch;
    QProcess program;
    QProcess recorder;
};

TEST_F(OwnVoiceTest, WithoutASpeechServiceTheMainMenuIsHeardInTheOwnVoice) {
    quietSettings();
    record();
    program.setProcessEnvironment(withoutSpeechService());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(VANTORA_PROGRAM, {});
    ASSERT_TRUE(program.waitForStarted(10000));
    // The notice and the main menu take some seconds to say.
    EXPECT_TRUE(waitFor([this] { return audibleBlocks() >= 200; }, 30000)) << audibleBlocks() << " blocks heard";
    EXPECT_EQ(program.state(), QProcess::Running);
}

TEST_F(OwnVoiceTest, ProbeSpeechRunsItsCheckOnTheOwnVoice) {
    QProcess probe;
    QProcessEnvironment environment = withoutSpeechService();
    environment.insert("ALSOFT_DRIVERS", "null");
    probe.setProcessEnvironment(environment);
    probe.start(VANTORA_PROGRAM, {"--probe-speech"});
    ASSERT_TRUE(probe.waitForFinished(60000));
    const std::string printed = probe.readAllStandardOutput().toStdString();
    EXPECT_EQ(probe.exitCode(), 0) << printed;
    EXPECT_NE(printed.find("voice used                          : " + SpeechTexts::ownVoiceName("en")),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("speak after stopSpeaking(.immediate) is NOT dropped"), std::string::npos) << printed;
}

}  // namespace
}  // namespace vantora
