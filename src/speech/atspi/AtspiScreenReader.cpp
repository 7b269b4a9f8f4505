#include "speech/atspi/AtspiScreenReader.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace vantora {

namespace {

const QString busService = QStringLiteral("org.a11y.Bus");
const QString busPath = QStringLiteral("/org/a11y/bus");
const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString objectEventInterface = QStringLiteral("org.a11y.atspi.Event.Object");
const QString childrenChangedSignal = QStringLiteral("ChildrenChanged");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// A desktop runs a few dozen accessible applications; a registry that lists
// more is not believed beyond this many.
constexpr std::size_t maxApplications = 1000;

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

// An application as the registry names it: its bus name and its root object.
struct Application {
    QString service;
    QString path;
};

bool isArgument(const QVariant& value) { return value.metaType() == QMetaType::fromType<QDBusArgument>(); }

// Reads one (so) reference; false when the argument holds anything else.
bool readApplication(const QDBusArgument& argument, Application& application) {
    if (argument.currentSignature() != QStringLiteral("(so)")) return false;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> application.service >> path;
    argument.endStructure();
    application.path = path.path();
    return !application.service.isEmpty();
}

// Reads the registry's list of applications, a(so).
std::vector<Application> readApplications(const QDBusMessage& reply) {
    std::vector<Application> applications;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return applications;
    if (!isArgument(reply.arguments().first())) return applications;
    const auto argument = reply.arguments().first().value<QDBusArgument>();
    if (argument.currentSignature() != QStringLiteral("a(so)")) return applications;
    argument.beginArray();
    while (!argument.atEnd() && applications.size() < maxApplications) {
        Application application;
        if (readApplication(argument, application)) applications.push_back(application);
    }
    argument.endArray();
    return applications;
}

}  // namespace

AtspiScreenReader::AtspiScreenReader(QWidget* host, QStringList names, int pollMilliseconds)
    : screenReaders(std::move(names)),
      busWatcher(busService, QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForOwnerChange) {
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
    connect(&busWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) { busOwnerChanged(newOwner); });
    connect(&timer, &QTimer::timeout, this, [this] { poll(); });
    timer.start(pollMilliseconds);
    connectAccessibilityBus();
}

std::jthread AtspiScreenReader::connectSessionBusAhead() {
    return std::jthread([] { (void)QDBusConnection::sessionBus(); });
}

AtspiScreenReader::~AtspiScreenReader() {
    if (!connectionName.isEmpty()) QDBusConnection::disconnectFromBus(connectionName);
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

// The bus launcher left or came: whatever was known of the old bus is void.
void AtspiScreenReader::busOwnerChanged(const QString& newOwner) {
    dropAccessibilityBus();
    if (!newOwner.isEmpty()) connectAccessibilityBus();
}

void AtspiScreenReader::poll() {
    if (connecting) return;
    if (!accessibilityBus.isConnected()) {
        dropAccessibilityBus();
        connectAccessibilityBus();
        return;
    }
    lookAtEveryApplication();
}

// Asking the launcher for the address also starts the bus when none runs.
void AtspiScreenReader::connectAccessibilityBus() {
    connecting = true;
    const auto asked = generation;
    auto message = QDBusMessage::createMethodCall(busService, busPath, busService, QStringLiteral("GetAddress"));
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message, callTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, asked] {
        watcher->deleteLater();
        if (asked != generation) return;
        connecting = false;
        QDBusPendingReply<QString> reply = *watcher;
        busAddressArrived(reply.isError() ? QString() : reply.value());
    });
}

void AtspiScreenReader::busAddressArrived(const QString& address) {
    if (address.isEmpty()) return;
    // Each connection gets a name of its own: Qt hands out the existing
    // connection for a name already in use, even one to a bus that is gone.
    connectionName = QStringLiteral("vantora-accessibility-%1-%2")
                         .arg(reinterpret_cast<quintptr>(this))
                         .arg(generation);
    accessibilityBus = QDBusConnection::connectToBus(address, connectionName);
    if (!accessibilityBus.isConnected()) {
        dropAccessibilityBus();
        return;
    }
    accessibilityBus.connect(registryService, rootPath, objectEventInterface, childrenChangedSignal, this,
                             SLOT(childrenChanged(QDBusMessage)));
    lookAtEveryApplication();
}

void AtspiScreenReader::dropAccessibilityBus() {
    if (!own.isEmpty()) ownLeftWithOldBus = true;
    ++generation;
    connecting = false;
    looking = false;
    lookAgain = false;
    following = false;
    asking.clear();
    if (!connectionName.isEmpty()) {
        accessibilityBus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(connectionName);
        connectionName.clear();
    }
    settle({});
}

void AtspiScreenReader::lookAtEveryApplication() {
    if (looking) {
        lookAgain = true;
        return;
    }
    looking = true;
    const auto asked = generation;
    auto message =
        QDBusMessage::createMethodCall(registryService, rootPath, accessibleInterface, QStringLiteral("GetChildren"));
    auto* watcher = new QDBusPendingCallWatcher(accessibilityBus.asyncCall(message, callTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, asked] {
        watcher->deleteLater();
        if (asked != generation) return;
        const auto applications = readApplications(watcher->reply());
        if (applications.empty()) {
            lookDone({});
            return;
        }
        // The answer is in when every application has replied.
        auto remaining = std::make_shared<std::size_t>(applications.size());
        auto found = std::make_shared<Found>();
        for (const Application& application : applications) {
            askWhatItIs(application.service, application.path,
                        [this, remaining, found, service = application.service](Kind kind) {
                            if (kind == Kind::screenReader) found->readers.insert(service);
                            if (kind == Kind::own) found->own = service;
                            if (--*remaining == 0) lookDone(std::move(*found));
                        });
        }
    });
}

void AtspiScreenReader::lookDone(Found found) {
    looking = false;
    // Applications came or went while looking: the list may be stale.
    if (lookAgain) {
        lookAgain = false;
        lookAtEveryApplication();
        return;
    }
    following = true;
    settle(std::move(found));
    if (firstLookDone) firstLookDone();
}

void AtspiScreenReader::waitForFirstLook(int milliseconds) {
    if (following) return;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    firstLookDone = [&loop] { loop.quit(); };
    loop.exec();
    firstLookDone = nullptr;
}

void AtspiScreenReader::childrenChanged(const QDBusMessage& message) {
    const auto arguments = message.arguments();
    if (arguments.size() < 4 || arguments.at(3).metaType() != QMetaType::fromType<QDBusVariant>()) return;
    const QVariant reference = arguments.at(3).value<QDBusVariant>().variant();
    Application application;
    if (!isArgument(reference) || !readApplication(reference.value<QDBusArgument>(), application)) return;
    if (looking) lookAgain = true;
    const QString operation = arguments.at(0).toString();
    if (operation.startsWith(QStringLiteral("remove"))) {
        asking.erase(application.service);
        Found now{readers, own};
        now.readers.erase(application.service);
        if (now.own == application.service) now.own.clear();
        settle(std::move(now));
    } else if (operation.startsWith(QStringLiteral("add")) && asking.size() < maxApplications) {
        asking.insert(application.service);
        askWhatItIs(application.service, application.path, [this, service = application.service](Kind kind) {
            // An application removed before it answered stays removed.
            if (asking.erase(service) == 0 || kind == Kind::other) return;
            Found now{readers, own};
            if (kind == Kind::screenReader) now.readers.insert(service);
            if (kind == Kind::own) now.own = service;
            settle(std::move(now));
        });
    }
}

// Asks an application its name, and the bus which process it is.
void AtspiScreenReader::askWhatItIs(const QString& service, const QString& path, std::function<void(Kind)> answer) {
    auto name = QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Get"));
    name << accessibleInterface << QStringLiteral("Name");
    auto process = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                  QStringLiteral("/org/freedesktop/DBus"),
                                                  QStringLiteral("org.freedesktop.DBus"),
                                                  QStringLiteral("GetConnectionUnixProcessID"));
    process << service;
    const auto asked = generation;
    auto* nameWatcher = new QDBusPendingCallWatcher(accessibilityBus.asyncCall(name, callTimeout), this);
    auto* processWatcher = new QDBusPendingCallWatcher(accessibilityBus.asyncCall(process, callTimeout), this);
    struct Answers {
        int remaining = 2;
        QString name;
        std::optional<qint64> process;
    };
    auto answers = std::make_shared<Answers>();
    auto shared = std::make_shared<std::function<void(Kind)>>(std::move(answer));
    const auto arrived = [this, asked, answers, shared] {
        if (--answers->remaining != 0 || asked != generation) return;
        (*shared)(kindOf(answers->name, answers->process));
    };
    connect(nameWatcher, &QDBusPendingCallWatcher::finished, this, [nameWatcher, answers, arrived] {
        nameWatcher->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *nameWatcher;
        if (!reply.isError()) {
            const QVariant name = reply.value().variant();
            if (name.metaType() == QMetaType::fromType<QString>() && name.toString().size() <= maxNameLength)
                answers->name = name.toString();
        }
        arrived();
    });
    connect(processWatcher, &QDBusPendingCallWatcher::finished, this, [processWatcher, answers, arrived] {
        processWatcher->deleteLater();
        QDBusPendingReply<uint> reply = *processWatcher;
        if (!reply.isError()) answers->process = reply.value();
        arrived();
    });
}

// A screen reader is an application of a screen reader's name whose process
// has that name too: any program may call itself "Orca" on the bus.
AtspiScreenReader::Kind AtspiScreenReader::kindOf(const QString& name, std::optional<qint64> process) const {
    if (!process) return Kind::other;
    if (*process == QCoreApplication::applicationPid()) return Kind::own;
    if (name.isEmpty() || !screenReaders.contains(name, Qt::CaseInsensitive)) return Kind::other;
    return processName(*process).compare(name, Qt::CaseInsensitive) == 0 ? Kind::screenReader : Kind::other;
}

// The kernel's short name of a process (Orca sets it to "orca"), or "" when
// the process cannot be seen.
QString AtspiScreenReader::processName(qint64 process) {
    if (process <= 0) return {};
    QFile comm(QStringLiteral("/proc/%1/comm").arg(process));
    if (!comm.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(comm.read(64)).trimmed();
}

void AtspiScreenReader::settle(Found found) {
    readers = std::move(found.readers);
    own = std::move(found.own);
    const bool present = !readers.empty() && (!own.isEmpty() || !ownLeftWithOldBus);
    if (present == running) return;
    running = present;
    if (changed) changed();
}

}  // namespace vantora
