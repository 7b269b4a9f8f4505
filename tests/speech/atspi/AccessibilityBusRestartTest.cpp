// The accessibility bus restarted under a running program. A test program of
// its own, run alone: every accessible program of the session loses its bus.
#include "base/Words.h"
#include "speech/atspi/AtspiScreenReader.h"

#include "AccessibilityBus.h"
#include "PrivateSpeechDispatcher.h"
#include "base/qt/QtScheduler.h"
#include "speech/Speaker.h"
#include "support/FakeSynthesizer.h"

#include <QProcess>
#include <QWidget>
#include <gtest/gtest.h>

namespace vantora {
namespace {

using testing::liveness;
using testing::runUntil;

void requireDisplayAndBus(const char* program) {
    testing::makeAccessibleApplication(program);
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs a display";
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) << "needs a session bus";
}

// Without a window shown, this program's accessibility never joins a bus, so
// only the screen reader decides. Runs first: a window shown by the test
// below joins the program to the bus for the rest of the process.
TEST(AccessibilityBusRestartTest, AScreenReaderOnTheNewBusIsFound) {
    requireDisplayAndBus("atspi_bus_restart_test");
    AtspiScreenReader reader(nullptr);
    std::vector<bool> seen;
    reader.setChangeHandler([&] { seen.push_back(reader.isRunning()); });
    const auto standIn = [] {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral(VANTORA_STAND_IN_SCREEN_READER), {QStringLiteral("orca"), QStringLiteral("orca")});
        return process;
    };
    auto before = standIn();
    ASSERT_TRUE(runUntil([&] { return reader.isRunning(); }, liveness));

    ASSERT_TRUE(testing::stopAccessibilityBus());
    EXPECT_TRUE(runUntil([&] { return !reader.isRunning(); }, liveness));
    ASSERT_FALSE(testing::startAccessibilityBus().isEmpty());
    // Like Orca 43, the stand-in stays on the bus that is gone.
    auto after = standIn();
    EXPECT_TRUE(runUntil([&] { return reader.isRunning(); }, liveness));
    after->kill();
    after->waitForFinished(liveness);
    EXPECT_TRUE(runUntil([&] { return !reader.isRunning(); }, liveness));
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));
    before->kill();
    before->waitForFinished(liveness);
}

TEST(AccessibilityBusRestartTest, TheNewBusIsFollowedAndTheProgramsOwnVoiceSpeaksWhileOrcaCannotHearIt) {
    requireDisplayAndBus("atspi_bus_restart_test");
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

    auto orca = std::make_unique<testing::RealOrca>();
    ASSERT_TRUE(orca->start());
    ASSERT_TRUE(runUntil([&] { return speaker.voiceOverRunning(); }, liveness)) << orca->output().toStdString();

    ASSERT_TRUE(testing::stopAccessibilityBus());
    EXPECT_TRUE(runUntil([&] { return !speaker.voiceOverRunning() && !reader.screenReaderOnBus(); }, liveness));
    ASSERT_FALSE(testing::startAccessibilityBus().isEmpty());
    // Orca 43 stays on the bus that is gone; the one started next (as the
    // desktop's screen-reader setting would) registers on the new bus.
    orca->stop();
    orca = std::make_unique<testing::RealOrca>();
    ASSERT_TRUE(orca->start());
    EXPECT_TRUE(runUntil([&] { return reader.isFollowing() && reader.screenReaderOnBus(); }, liveness))
        << orca->output().toStdString();

    // Qt 6.4 keeps this program's accessibility on the old bus: Orca can
    // neither read it nor hear its announcements, so its own voice speaks.
    ASSERT_FALSE(testing::registeredApplications().contains(QStringLiteral("atspi_bus_restart_test")));
    EXPECT_FALSE(speaker.voiceOverRunning());
    speaker.speak(Line{"Texas. 44 of 56."});
    ASSERT_EQ(voice.handedOver.size(), 1u);
    EXPECT_EQ(voice.handedOver[0].text, "Texas. 44 of 56.");

    orca->stop();
    EXPECT_TRUE(runUntil([&] { return !reader.screenReaderOnBus(); }, liveness));
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace vantora
