#include "AccessibilityBus.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <regex>

namespace vantora::testing {

namespace {

const QString busService = QStringLiteral("org.a11y.Bus");

QDBusMessage callAccessibilityBus(const QString& method) {
    auto message = QDBusMessage::createMethodCall(busService, QStringLiteral("/org/a11y/bus"), busService, method);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, liveness);
}

}  // namespace

QStringList registeredApplications() {
    const auto address = callAccessibilityBus(QStringLiteral("GetAddress"));
    if (address.type() != QDBusMessage::ReplyMessage || address.arguments().isEmpty()) return {};
    const QString name = QStringLiteral("test-registry-client");
    QStringList names;
    {
        auto bus = QDBusConnection::connectToBus(address.arguments().first().toString(), name);
        auto list = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
                                                   QStringLiteral("/org/a11y/atspi/accessible/root"),
                                                   QStringLiteral("org.a11y.atspi.Accessible"),
                                                   QStringLiteral("GetChildren"));
        const auto reply = bus.call(list, QDBus::Block, liveness);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            const auto children = reply.arguments().first().value<QDBusArgument>();
            children.beginArray();
            while (!children.atEnd()) {
                QString service;
                QDBusObjectPath path;
                children.beginStructure();
                children >> service >> path;
                children.endStructure();
                auto ask = QDBusMessage::createMethodCall(service, path.path(),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
                ask << QStringLiteral("org.a11y.atspi.Accessible") << QStringLiteral("Name");
                const auto answer = bus.call(ask, QDBus::Block, liveness);
                if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty()) {
                    names << answer.arguments().first().value<QDBusVariant>().variant().toString();
                }
            }
            children.endArray();
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return names;
}

bool stopAccessibilityBus() {
    auto* session = QDBusConnection::sessionBus().interface();
    const auto launcher = session->servicePid(busService);
    if (!launcher.isValid() || launcher.value() == 0) return false;
    // The launcher takes its bus down with it when asked to end.
    ::kill(static_cast<pid_t>(launcher.value()), SIGTERM);
    return runUntil([&] { return !session->isServiceRegistered(busService).value(); }, liveness);
}

QString startAccessibilityBus() {
    const auto reply = callAccessibilityBus(QStringLiteral("GetAddress"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().toString();
}

bool RealOrca::installed() { return QFileInfo(QStringLiteral("/usr/bin/orca")).isExecutable(); }

bool RealOrca::start() {
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/usr/bin/orca"), {QStringLiteral("--replace"), QStringLiteral("--user-prefs"),
                                                    preferences.path(), QStringLiteral("--disable"),
                                                    QStringLiteral("braille")});
    return process.waitForStarted(liveness);
}

RealOrca::~RealOrca() {
    if (process.state() != QProcess::NotRunning) stop();
}

void RealOrca::stop() {
    process.kill();
    process.waitForFinished(liveness);
}

QString RealOrca::output() { return QString::fromLocal8Bit(process.readAll()); }

std::vector<std::string> spokenByOrca(const PrivateSpeechDispatcher& speech) {
    static const std::regex markup("<[^>]*>");
    std::vector<std::string> texts;
    for (const std::string& said : speech.saidTexts()) texts.push_back(std::regex_replace(said, markup, ""));
    return texts;
}

bool saidContaining(const PrivateSpeechDispatcher& speech, const std::string& part) {
    const auto texts = spokenByOrca(speech);
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& text) { return text.find(part) != std::string::npos; });
}

}  // namespace vantora::testing
