#include "speech/atspi/AtspiScreenReader.h"

#include "PrivateSpeechDispatcher.h"
#include "RealOrca.h"
#include "base/qt/QtScheduler.h"
#include "speech/Speaker.h"
#include "support/FakeSynthesizer.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>

namespace vantora {
namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "atspi_screen_reader_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // A screen reader started later must still find the program.
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        return new QApplication(argc, argv);
    }();
    return *app;
}

bool runUntil(const std::function<bool()>& condition, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class AtspiScreenReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        application();
        if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
            GTEST_SKIP() << "needs a display and a session bus (./test runs under xvfb-run and dbus-run-session)";
        }
    }

    void stopProcess(QProcess& process) {
        process.kill();
        process.waitForFinished(5000);
    }
};

TEST_F(AtspiScreenReaderTest, FollowsAScreenReaderStartingAndStopping) {
    AtspiScreenReader reader(nullptr);
    std::vector<bool> seen;
    reader.setChangeHandler([&] { seen.push_back(reader.isRunning()); });
    // Give the first look time to finish: our own program is no screen reader.
    runUntil([] { return false; }, 2 * AtspiScreenReader::checkInterval);
    EXPECT_FALSE(reader.isRunning());

    QProcess standIn;
    standIn.start(QStringLiteral(VANTORA_STAND_IN_SCREEN_READER), {QStringLiteral("orca")});
    ASSERT_TRUE(standIn.waitForStarted(5000));
    EXPECT_TRUE(runUntil([&] { return reader.isRunning(); }, 10000));
    stopProcess(standIn);
    EXPECT_TRUE(runUntil([&] { return !reader.isRunning(); }, 10000));
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(AtspiScreenReaderTest, AnotherAccessibleProgramIsNoScreenReader) {
    AtspiScreenReader reader(nullptr);
    QProcess other;
    other.start(QStringLiteral(VANTORA_STAND_IN_SCREEN_READER), {QStringLiteral("texteditor")});
    ASSERT_TRUE(other.waitForStarted(5000));
    runUntil([] { return false; }, 4 * AtspiScreenReader::checkInterval);
    EXPECT_FALSE(reader.isRunning());
    stopProcess(other);
}

// The desktop's screen-reader setting, as GNOME sets it.
void setScreenReaderSetting(bool enabled) {
    auto message = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                  QStringLiteral("org.freedesktop.DBus.Properties"),
                                                  QStringLiteral("Set"));
    message << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled")
            << QVariant::fromValue(QDBusVariant(enabled));
    const auto reply = QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
    ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
}

TEST_F(AtspiScreenReaderTest, TheSettingAloneIsNoScreenReader) {
    AtspiScreenReader reader(nullptr);
    setScreenReaderSetting(true);
    runUntil([] { return false; }, 4 * AtspiScreenReader::checkInterval);
    EXPECT_FALSE(reader.isRunning());
    setScreenReaderSetting(false);
}

TEST_F(AtspiScreenReaderTest, AChangedSettingIsFollowedAtOnce) {
    // Only the setting can bring news here: the regular look is an hour away.
    constexpr int anHour = 3'600'000;
    AtspiScreenReader reader(nullptr, {QStringLiteral("orca")}, anHour);
    AtspiScreenReader witness(nullptr);
    QProcess standIn;
    standIn.start(QStringLiteral(VANTORA_STAND_IN_SCREEN_READER), {QStringLiteral("orca")});
    ASSERT_TRUE(standIn.waitForStarted(5000));
    ASSERT_TRUE(runUntil([&] { return witness.isRunning(); }, 10000));
    EXPECT_FALSE(reader.isRunning());

    setScreenReaderSetting(true);
    EXPECT_TRUE(runUntil([&] { return reader.isRunning(); }, 2000));
    stopProcess(standIn);
    ASSERT_TRUE(runUntil([&] { return !witness.isRunning(); }, 10000));
    setScreenReaderSetting(false);
    EXPECT_TRUE(runUntil([&] { return !reader.isRunning(); }, 2000));
}

TEST_F(AtspiScreenReaderTest, RealClientReceivesEachAnnouncement) {
    QWidget window;
    window.resize(200, 100);
    AtspiScreenReader reader(&window);
    window.show();

    QProcess listener;
    listener.setProcessChannelMode(QProcess::SeparateChannels);
    listener.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VANTORA_ANNOUNCEMENT_LISTENER)});
    ASSERT_TRUE(listener.waitForStarted(5000));
    QByteArray heard;
    const auto collect = [&] {
        heard += listener.readAllStandardOutput();
        return true;
    };
    ASSERT_TRUE(runUntil([&] { return collect() && heard.contains("ready"); }, 10000))
        << listener.readAllStandardError().toStdString();

    // The program learns of a new listener through the registry a moment
    // after it registered: announce until the first one is heard.
    bool listening = false;
    for (int attempt = 0; attempt < 20 && !listening; ++attempt) {
        reader.announce("Listening.", 90);
        listening = runUntil([&] { return collect() && heard.contains("notification:Listening."); }, 500);
    }
    ASSERT_TRUE(listening) << heard.toStdString();

    const std::string texts[] = {"One. Two.", "Texas. 44 of 56."};
    for (const std::string& text : texts) {
        reader.announce(text, 90);
        const QByteArray expected = QByteArray("notification:") + QByteArray::fromStdString(text);
        EXPECT_TRUE(runUntil([&] { return collect() && heard.contains(expected); }, 10000))
            << text << " / heard: " << heard.toStdString() << listener.readAllStandardError().toStdString();
    }
    stopProcess(listener);
}

using testing::RealOrca;

// What Orca asked the voice to say, with its SSML marks taken out.
std::vector<std::string> spokenByOrca(const testing::PrivateSpeechDispatcher& speech) {
    static const std::regex markup("<[^>]*>");
    std::vector<std::string> texts;
    for (const std::string& said : speech.saidTexts()) texts.push_back(std::regex_replace(said, markup, ""));
    return texts;
}

bool saidContaining(const testing::PrivateSpeechDispatcher& speech, const std::string& part) {
    const auto texts = spokenByOrca(speech);
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& text) { return text.find(part) != std::string::npos; });
}

TEST_F(AtspiScreenReaderTest, OrcaIsFollowedAndSpeaksWhatTheSpeakerAnnounces) {
    if (!RealOrca::installed()) GTEST_SKIP() << "Orca is not installed (./test installs it)";
    testing::PrivateSpeechDispatcher speech;
    ASSERT_TRUE(speech.started()) << speech.problem();

    QWidget window;
    window.resize(200, 100);
    QtScheduler scheduler;
    testing::FakeSynthesizer voice(scheduler);
    AtspiScreenReader reader(&window);
    Speaker speaker(voice, reader, scheduler);
    std::vector<bool> changes;
    speaker.voiceOverChanged.add([&](bool running) { changes.push_back(running); });
    window.show();
    runUntil([] { return false; }, 2 * AtspiScreenReader::checkInterval);
    ASSERT_FALSE(speaker.voiceOverRunning());

    RealOrca orca;
    ASSERT_TRUE(orca.start());
    EXPECT_TRUE(runUntil([&] { return speaker.voiceOverRunning(); }, 20000)) << orca.output().toStdString();
    ASSERT_TRUE(runUntil([&] { return saidContaining(speech, "Screen reader on."); }, 20000));

    // Orca learns of the program a moment after it started: repeat a line
    // until Orca has said it once.
    bool listening = false;
    for (int attempt = 0; attempt < 20 && !listening; ++attempt) {
        speaker.speak(Line("Ready."));
        listening = runUntil([&] { return saidContaining(speech, "Ready."); }, 1000);
    }
    ASSERT_TRUE(listening) << orca.output().toStdString();

    // A burst is one announcement; a newer row replaces an older one.
    speaker.speak(Line("Alaska. 2 of 56."));
    speaker.speak(Line("Texas. 44 of 56."));
    speaker.speak(Line("Four items.", Line::Channel::event, false));
    EXPECT_TRUE(runUntil([&] { return saidContaining(speech, "notification Texas. 44 of 56. Four items."); }, 10000))
        << orca.output().toStdString();
    EXPECT_FALSE(saidContaining(speech, "Alaska"));
    EXPECT_TRUE(voice.handedOver.empty());

    orca.stop();
    EXPECT_TRUE(runUntil([&] { return !speaker.voiceOverRunning(); }, 20000));
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace vantora
