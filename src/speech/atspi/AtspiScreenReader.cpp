#include "speech/atspi/AtspiScreenReader.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLabel>
#include <QWidget>

#include <memory>

namespace vantora {

namespace {

const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString statusService = QStringLiteral("org.a11y.Bus");
const QString statusPath = QStringLiteral("/org/a11y/bus");

const QString announcementName = QStringLiteral("vantora-announcement");

// The label that carries announcements, seen by assistive tools as a
// Notification named after its text.
class NotificationAccessible final : public QAccessibleWidget {
public:
    explicit NotificationAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Notification) {}
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* announcementFactory(const QString&, QObject* object) {
    auto* label = qobject_cast<QLabel*>(object);
    if (label == nullptr || label->objectName() != announcementName) return nullptr;
    return new NotificationAccessible(label);
}

struct Child {
    QString service;
    QDBusObjectPath path;
};

// Reads the registry's list of applications, a(so).
std::vector<Child> readChildren(const QDBusMessage& reply) {
    std::vector<Child> children;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return children;
    const auto argument = reply.arguments().first().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        Child child;
        argument.beginStructure();
        argument >> child.service >> child.path;
        argument.endStructure();
        children.push_back(child);
    }
    argument.endArray();
    return children;
}

}  // namespace

AtspiScreenReader::AtspiScreenReader(QWidget* host, QStringList names, int intervalMilliseconds)
    : screenReaders(std::move(names)) {
    static const bool installed = [] {
        QAccessible::installFactory(announcementFactory);
        return true;
    }();
    (void)installed;
    if (host != nullptr) {
        label = new QLabel(host);
        label->setObjectName(announcementName);
        label->setGeometry(0, 0, 1, 1);
        label->hide();
    }
    connect(&timer, &QTimer::timeout, this, [this] { check(); });
    timer.start(intervalMilliseconds);
    followStatus();
    check();
}

void AtspiScreenReader::followStatus() {
    QDBusConnection::sessionBus().connect(statusService, statusPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                          QStringLiteral("PropertiesChanged"), this,
                                          SLOT(statusChanged(QString, QVariantMap, QStringList)));
}

void AtspiScreenReader::statusChanged(const QString& interfaceName, const QVariantMap& properties,
                                      const QStringList& /*invalidated*/) {
    if (interfaceName != QStringLiteral("org.a11y.Status")) return;
    if (!properties.contains(QStringLiteral("ScreenReaderEnabled")) && !properties.contains(QStringLiteral("IsEnabled"))) {
        return;
    }
    // The setting only hints: a screen reader is being started or stopped.
    // Look at what is on the bus now, and again once a look under way ends.
    if (busy) {
        checkAgain = true;
        return;
    }
    check();
}

AtspiScreenReader::~AtspiScreenReader() {
    if (haveBus) QDBusConnection::disconnectFromBus(QStringLiteral("vantora-accessibility"));
}

void AtspiScreenReader::announce(const std::string& text, int /*priority*/) {
    if (!label) return;
    label->hide();
    label->setText(QString::fromStdString(text));
    // Clients cache names: tell them the new one before it shows.
    QAccessibleEvent renamed(label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    label->show();
}

void AtspiScreenReader::check() {
    if (busy) return;
    busy = true;
    if (!haveBus) {
        connectAccessibilityBus();
        return;
    }
    askRegistry();
}

void AtspiScreenReader::connectAccessibilityBus() {
    auto message = QDBusMessage::createMethodCall(statusService, statusPath, statusService, QStringLiteral("GetAddress"));
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message, 1000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        QDBusPendingReply<QString> reply = *watcher;
        if (reply.isError() || reply.value().isEmpty()) {
            settle(false);
            return;
        }
        accessibilityBus = QDBusConnection::connectToBus(reply.value(), QStringLiteral("vantora-accessibility"));
        haveBus = accessibilityBus.isConnected();
        if (!haveBus) {
            settle(false);
            return;
        }
        askRegistry();
    });
}

void AtspiScreenReader::askRegistry() {
    auto message =
        QDBusMessage::createMethodCall(registryService, rootPath, accessibleInterface, QStringLiteral("GetChildren"));
    auto* watcher = new QDBusPendingCallWatcher(accessibilityBus.asyncCall(message, 1000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const auto children = readChildren(watcher->reply());
        if (children.empty()) {
            settle(false);
            return;
        }
        // Ask every application its name; the answer is in when all replied.
        auto remaining = std::make_shared<std::size_t>(children.size());
        auto found = std::make_shared<bool>(false);
        for (const Child& child : children) {
            auto ask = QDBusMessage::createMethodCall(child.service, child.path.path(),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
            ask << accessibleInterface << QStringLiteral("Name");
            auto* nameWatcher = new QDBusPendingCallWatcher(accessibilityBus.asyncCall(ask, 1000), this);
            connect(nameWatcher, &QDBusPendingCallWatcher::finished, this, [this, nameWatcher, remaining, found] {
                nameWatcher->deleteLater();
                QDBusPendingReply<QDBusVariant> reply = *nameWatcher;
                if (!reply.isError() && screenReaders.contains(reply.value().variant().toString(), Qt::CaseInsensitive)) {
                    *found = true;
                }
                if (--*remaining == 0) settle(*found);
            });
        }
    });
}

void AtspiScreenReader::settle(bool present) {
    busy = false;
    if (present != running) {
        running = present;
        if (changed) changed();
    }
    if (checkAgain) {
        checkAgain = false;
        check();
    }
}

}  // namespace vantora
