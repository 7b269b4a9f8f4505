#include "shell/SystemContrast.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace vantora {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString contrastKey = QStringLiteral("contrast");

// The portal's older Read answers a variant inside a variant.
QVariant unwrapped(QVariant value) {
    for (int depth = 0; depth < 3 && value.canConvert<QDBusVariant>(); ++depth) {
        value = qvariant_cast<QDBusVariant>(value).variant();
    }
    return value;
}

}  // namespace

SystemContrast::SystemContrast(QDBusConnection connection, QObject* parent)
    : QObject(parent), bus(std::move(connection)) {
    // The slot's argument type must be known before the connection is made.
    qRegisterMetaType<QDBusVariant>();
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString,QString,QDBusVariant)));
    read(QStringLiteral("ReadOne"));
}

// Asks without waiting: the answer arrives on the event loop. A portal
// without ReadOne is asked again with the older Read.
void SystemContrast::read(const QString& method) {
    auto call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, method);
    call << appearance << contrastKey;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, method] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        if (!reply.isError()) {
            take(reply.value().variant());
        } else if (method == QStringLiteral("ReadOne") &&
                   reply.error().type() == QDBusError::UnknownMethod) {
            read(QStringLiteral("Read"));
        }
    });
}

void SystemContrast::settingChanged(const QString& space, const QString& key, const QDBusVariant& value) {
    if (space == appearance && key == contrastKey) take(value.variant());
}

void SystemContrast::take(const QVariant& value) {
    const QVariant plain = unwrapped(value);
    bool understood = false;
    const uint level = plain.toUInt(&understood);
    const bool now = understood && level == 1;
    if (now == higher) return;
    higher = now;
    emit changed(higher);
}

}  // namespace vantora
