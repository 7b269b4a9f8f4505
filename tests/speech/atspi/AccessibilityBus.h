#pragma once

#include "PrivateSpeechDispatcher.h"
#include "support/qt/AccessibleApplication.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

namespace vantora::testing {

// Generous: the machine may be busy with other builds and sanitizers.
constexpr int liveness = 30'000;

// The names of the applications the accessibility registry lists now, asked
// on a connection of the test's own.
QStringList registeredApplications();

// Ends the accessibility bus and its launcher, as a desktop session losing
// them would, and waits until the launcher's name has left the session bus.
bool stopAccessibilityBus();
// Starts the launcher again through the session bus and returns the new
// accessibility bus's address (empty when it did not come).
QString startAccessibilityBus();

// Orca itself, headless, speaking through a private speech-dispatcher, with
// preferences of its own in a scratch folder.
class RealOrca {
public:
    static bool installed();

    ~RealOrca();

    bool start();
    // Orca 43 does not end on SIGTERM, SIGINT or SIGQUIT within ten seconds
    // here; it leaves the bus at once when killed.
    void stop();
    QString output();

private:
    QTemporaryDir preferences;
    QProcess process;
};

// What Orca asked the voice to say, with its SSML marks taken out.
std::vector<std::string> spokenByOrca(const PrivateSpeechDispatcher& speech);
bool saidContaining(const PrivateSpeechDispatcher& speech, const std::string& part);

}  // namespace vantora::testing
