#include "speech/atspi/AtspiScreenReader.h"

#include "AccessibilityBus.h"
#include "PrivateSpeechDispatcher.h"
#include "base/qt/QtScheduler.h"
#include "speech/Speaker.h"
#include "support/FakeSynthesizer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QWidget>
#include <gtest/gtest.h>

namespace vantora {
namespace {

using testing::liveness;
using testing::registeredApplications;
using testing::runUntil;

class AtspiScreenReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::makeAccessibleApplication("atspi_screen_reader_test");
        // ./test runs every test under xvfb-run and dbus-run-session.
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs a display";
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) << "needs a session bus";
    }

    // A program registered on the accessibility bus under this name, its
    // process named alike unless told otherwise.
    bool startStandIn(QProcess& standIn, const QString& name, bool processNamedAlike = true) {
        QStringList arguments{name};
        if (processNamedAlike) arguments << name;
        standIn.start(QStringLiteral(VANTORA_STAND_IN_SCREEN_READER), arguments);
        return standIn.waitForStarted(liveness);
    }

    void stopProcess(QProcess& process) {
        process.kill();
        process.waitForFinished(liveness);
    }
};

TEST_F(AtspiScreenReaderTest, FollowsAScreenReaderStartingAndStopping) {
    AtspiScreenReader reader(nullptr);
    std::vector<bool> seen;
    reader.setChangeHandler([&] { seen.push_back(reader.isRunning()); });
    ASSERT_TRUE(runUntil([&] { return reader.isFollowing(); }, liveness));
    EXPECT_FALSE(reader.isRunning()) << "our own program is no screen reader";

    QProcess standIn;
    ASSERT_TRUE(startStandIn(standIn, QStringLiteral("orca")));
    EXPECT_TRUE(runUntil([&] { return reader.isRunning(); }, liveness));
    stopProcess(standIn);
    EXPECT_TRUE(runUntil([&] { return !reader.isRunning(); }, liveness));
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(AtspiScreenReaderTest, AnotherAccessibleProgramIsNoScreenReader) {
    QProcess other;
    ASSERT_TRUE(startStandIn(other, QStringLiteral("texteditor")));
    ASSERT_TRUE(runUntil([] { return registeredApplications().contains(QStringLiteral("texteditor")); }, liveness))
        << "the stand-in never registered: " << registeredApplications().join(u',').toStdString();
    // A reader made now has asked the stand-in's name by the time it follows.
    AtspiScreenReader reader(nullptr);
    ASSERT_TRUE(runUntil([&] { return reader.isFollowing(); }, liveness));
    EXPECT_FALSE(reader.isRunning());
    stopProcess(other);
}

// Any program may call itself "orca" on the bus: only one whose process is
// Orca's counts.
TEST_F(AtspiScreenReaderTest, AProgramThatMerelyCallsItselfOrcaIsNoScreenReader) {
    QProcess impostor;
    ASSERT_TRUE(startStandIn(impostor, QStringLiteral("orca"), false));
    ASSERT_TRUE(runUntil([] { return registeredApplications().contains(QStringLiteral("orca")); }, liveness))
        << registeredApplications().join(u',').toStdString();
    AtspiScreenReader reader(nullptr);
    ASSERT_TRUE(runUntil([&] { return reader.isFollowing(); }, liveness));
    EXPECT_FALSE(reader.isRunning());
    EXPECT_FALSE(reader.screenReaderOnBus());
    stopProcess(impostor);
}

// The desktop's screen-reader setting, as GNOME sets it.
void setScreenReaderSetting(bool enabled) {
    auto message = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                  QStringLiteral("org.freedesktop.DBus.Properties"),
                                                  QStringLiteral("Set"));
    message << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled")
            << QVariant::fromValue(QDBusVariant(enabled));
    const auto reply = QDBusConnection::sessionBus().call(message, QDBus::Block, liveness);
    ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
}

TEST_F(AtspiScreenReaderTest, TheSettingAloneIsNoScreenReader) {
    AtspiScreenReader reader(nullptr);
    ASSERT_TRUE(runUntil([&] { return reader.isFollowing(); }, liveness));
    setScreenReaderSetting(true);
    runUntil([] { return false; }, 2000);
    EXPECT_FALSE(reader.isRunning());
    setScreenReaderSetting(false);
}

// The regular look is an hour away: only the registry's news of applications
// added and removed can tell the reader.
TEST_F(AtspiScreenReaderTest, TheRegistrysNewsIsFollowedWithoutWaitingForALook) {
    constexpr int anHour = 3'600'000;
    AtspiScreenReader reader(nullptr, {QStringLiteral("orca")}, anHour);
    std::vector<bool> seen;
    reader.setChangeHandler([&] { seen.push_back(reader.isRunning()); });
    ASSERT_TRUE(runUntil([&] { return reader.isFollowing(); }, liveness));
    for (int round = 0; round < 2; ++round) {
        QProcess standIn;
        ASSERT_TRUE(startStandIn(standIn, QStringLiteral("orca")));
        EXPECT_TRUE(runUntil([&] { return reader.isRunning(); }, liveness)) << round;
        stopProcess(standIn);
        EXPECT_TRUE(runUntil([&] { return !reader.isRunning(); }, liveness)) << round;
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));
}

TEST_F(AtspiScreenReaderTest, RealClientReceivesEachAnnouncement) {
    QWidget window;
    window.resize(200, 100);
    AtspiScreenReader reader(&window);
    window.show();

    QProcess listener;
    listener.setProcessChannelMode(QProcess::SeparateChannels);
    listener.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VANTORA_ANNOUNCEMENT_LISTENER)});
    ASSERT_TRUE(listener.waitForStarted(liveness));
    QByteArray heard;
    const auto collect = [&] {
        heard += listener.readAllStandardOutput();
        return true;
    };
    ASSERT_TRUE(runUntil([&] { return collect() && heard.contains("ready"); }, liveness))
        << listener.readAllStandardError().toStdString();

    // The program learns of a new listener through the registry a moment
    // after it registered: announce until the first one is heard.
    bool listening = false;
    for (int attempt = 0; attempt < 60 && !listening; ++attempt) {
        reader.announce("Listening.", 90);
        listening = runUntil([&] { return collect() && heard.contains("notification:Listening."); }, 500);
    }
    ASSERT_TRUE(listening) << heard.toStdString();

    const std::string texts[] = {"One. Two.", "Texas. 44 of 56."};
    for (const std::string& text : texts) {
        reader.announce(text, 90);
        const QByteArray expected = QByteArray("notification:") + QByteArray::fromStdString(text);
        EXPECT_TRUE(runUntil([&] { return collect() && heard.contains(expected); }, liveness))
            << text << " / heard: " << heard.toStdString() << listener.readAllStandardError().toStdString();
    }
    stopProcess(listener);
}

TEST_F(AtspiScreenReaderTest, OrcaIsFollowedAndSpeaksWhatTheSpeakerAnnounces) {
    ASSERT_TRUE(testing::RealOrca::installed()) << "Orca is not installed (./test installs it)";
    testing::PrivateSpeechDispatcher speech;
    ASSERT_TRUE(speech.started()) << speech.problem();

    QWidget window;
    window.resize(200, 100);
    QtScheduler scheduler;
    testing::FakeSynthesizer voice(scheduler);
    AtspiScreenReader reader(&window);
    Speaker speaker(voice, reader, scheduler, Words::of(Words::Profile::linuxDesktop));
    std::vector<bool> changes;
    speaker.voiceOverChanged.add([&](bool running) { changes.push_back(running); });
    window.show();
    ASSERT_TRUE(runUntil([&] { return reader.isFollowing(); }, liveness));
    ASSERT_FALSE(speaker.voiceOverRunning());

    testing::RealOrca orca;
    ASSERT_TRUE(orca.start());
    EXPECT_TRUE(runUntil([&] { return speaker.voiceOverRunning(); }, liveness)) << orca.output().toStdString();
    ASSERT_TRUE(runUntil([&] { return testing::saidContaining(speech, "Screen reader on."); }, liveness));

    // Orca learns of the program a moment after it started: repeat a line
    // until Orca has said it once.
    bool listening = false;
    for (int attempt = 0; attempt < 30 && !listening; ++attempt) {
        speaker.speak(Line{"Ready."});
        listening = runUntil([&] { return testing::saidContaining(speech, "Ready."); }, 1000);
    }
    ASSERT_TRUE(listening) << orca.output().toStdString();

    // A burst is one announcement; a newer row replaces an older one.
    speaker.speak(Line{"Alaska. 2 of 56."});
    speaker.speak(Line{"Texas. 44 of 56."});
    speaker.speak(Line{.text = "Four items.", .channel = Line::Channel::event, .interrupt = false});
    EXPECT_TRUE(runUntil([&] { return testing::saidContaining(speech, "notification Texas. 44 of 56. Four items."); },
                         liveness))
        << orca.output().toStdString();
    EXPECT_FALSE(testing::saidContaining(speech, "Alaska"));
    EXPECT_TRUE(voice.handedOver.empty());

    orca.stop();
    EXPECT_TRUE(runUntil([&] { return !speaker.voiceOverRunning(); }, liveness));
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace vantora
