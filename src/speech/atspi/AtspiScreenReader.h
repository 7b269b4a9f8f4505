#pragma once

#include "speech/ScreenReader.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <thread>

class QDBusMessage;
class QLabel;
class QWidget;

namespace vantora {

// The running screen reader over AT-SPI. A screen reader counts as running
// while an application of a known screen reader's name, whose process is
// named alike, is registered on the accessibility bus: the desktop's screen-reader setting is not set by a
// screen reader started by hand, and can stay set after it has gone.
//
// Qt 6.4 does not follow the program's own accessibility to a restarted bus.
// A screen reader there can neither read the program nor hear its
// announcements, so the program's own voice must go on speaking: once the
// program's application has left with an old bus, a screen reader counts only
// while the program's application is registered on the new bus too.
//
// The registry's own news of applications added and removed keeps the answer
// current; a full look at every application, every pollInterval, is only the
// safety net. The accessibility bus is followed through its owner on the
// session bus: when it goes, nothing runs; when it comes back, the adapter
// connects to the new bus and looks again.
//
// Announcements go through a hidden label whose accessible role is
// Notification: given the text and shown again, the screen reader speaks it.
class AtspiScreenReader final : public QObject, public ScreenReader {
    Q_OBJECT

public:
    static constexpr int pollInterval = 10'000;
    // How long one question on the bus may take before it counts as unanswered.
    static constexpr int callTimeout = 5'000;
    // An application's name longer than this is no screen reader's.
    static constexpr qsizetype maxNameLength = 256;

    // The label lives in host; names are the screen readers looked for.
    explicit AtspiScreenReader(QWidget* host, QStringList names = {QStringLiteral("orca")},
                               int pollMilliseconds = pollInterval);
    ~AtspiScreenReader() override;

    bool isRunning() const override { return running; }
    void setChangeHandler(std::function<void()> handler) override { changed = std::move(handler); }
    void announce(const std::string& text, int priority) override;

    // Connects to the session bus on a thread of its own and returns that
    // thread: a reader made afterwards, which needs the connection, finds it
    // made or being made instead of making it itself. Needs the application
    // object.
    static std::jthread connectSessionBusAhead();

    // Connected to the accessibility bus and has looked at its applications.
    bool isFollowing() const { return following; }
    // Runs the event loop until the first look at the bus is done or the
    // time is up, so that a screen reader already running is known before
    // the program says anything; one not found by then counts as not running
    // until it is.
    void waitForFirstLook(int milliseconds);
    // A screen reader is registered on the bus, whether or not it can hear
    // this program.
    bool screenReaderOnBus() const { return !readers.empty(); }

private slots:
    void childrenChanged(const QDBusMessage& message);

private:
    void busOwnerChanged(const QString& newOwner);
    void poll();
    void connectAccessibilityBus();
    void busAddressArrived(const QString& address);
    void dropAccessibilityBus();
    void lookAtEveryApplication();
    struct Found {
        std::set<QString> readers;
        QString own;
    };
    enum class Kind { other, screenReader, own };
    void lookDone(Found found);
    void askWhatItIs(const QString& service, const QString& path, std::function<void(Kind)> answer);
    Kind kindOf(const QString& name, std::optional<qint64> process) const;
    static QString processName(qint64 process);
    void settle(Found found);

    QStringList screenReaders;
    QPointer<QLabel> label;
    QTimer timer;
    QDBusServiceWatcher busWatcher;
    QDBusConnection accessibilityBus{QString()};
    QString connectionName;
    // Counts connections made and dropped, so that an answer from a bus
    // already given up is ignored.
    std::uint64_t generation = 0;
    bool connecting = false;
    bool looking = false;
    bool lookAgain = false;
    bool following = false;
    // The bus names of the screen-reader applications now registered, of this
    // program's own application, and of the applications just added that are
    // being asked what they are.
    std::set<QString> readers;
    QString own;
    bool ownLeftWithOldBus = false;
    std::set<QString> asking;
    bool running = false;
    std::function<void()> changed;
    std::function<void()> firstLookDone;
};

}  // namespace vantora
