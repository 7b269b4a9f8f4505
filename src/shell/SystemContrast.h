#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>

namespace vantora {

// The desktop's contrast preference, from the settings portal
// (org.freedesktop.appearance, contrast: 1 is higher contrast). Read once at
// start and followed through the portal's change signal; without a portal
// it stays off.
class SystemContrast : public QObject {
    Q_OBJECT
public:
    explicit SystemContrast(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    bool increased() const { return higher; }

signals:
    void changed(bool increased);

private slots:
    void settingChanged(const QString& space, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& method);
    void take(const QVariant& value);

    QDBusConnection bus;
    bool higher = false;
};

}  // namespace vantora
