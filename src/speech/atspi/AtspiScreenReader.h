#pragma once

#include "speech/ScreenReader.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

class QLabel;
class QWidget;

namespace vantora {

// The running screen reader over AT-SPI. A screen reader counts as running
// while an application of a known screen reader's name is registered on the
// accessibility bus: the desktop's screen-reader setting is not set by a
// screen reader started by hand, and can stay set after it has gone. The
// registry is asked every checkInterval, and at once when that setting changes.
// Announcements go through a hidden label whose accessible role is
// Notification: given the text and shown again, the screen reader speaks it.
class AtspiScreenReader final : public QObject, public ScreenReader {
    Q_OBJECT

public:
    // Follows changes within this many milliseconds.
    static constexpr int checkInterval = 500;

    // The label lives in host; names are the screen readers looked for.
    explicit AtspiScreenReader(QWidget* host, QStringList names = {QStringLiteral("orca")},
                               int intervalMilliseconds = checkInterval);
    ~AtspiScreenReader() override;

    bool isRunning() const override { return running; }
    void setChangeHandler(std::function<void()> handler) override { changed = std::move(handler); }
    void announce(const std::string& text, int priority) override;

private slots:
    void statusChanged(const QString& interfaceName, const QVariantMap& properties, const QStringList& invalidated);

private:
    void followStatus();
    void check();
    void connectAccessibilityBus();
    void askRegistry();
    void settle(bool present);

    QStringList screenReaders;
    QPointer<QLabel> label;
    QTimer timer;
    bool running = false;
    bool busy = false;
    bool haveBus = false;
    bool checkAgain = false;
    QDBusConnection accessibilityBus{QString()};
    std::function<void()> changed;
};

}  // namespace vantora
