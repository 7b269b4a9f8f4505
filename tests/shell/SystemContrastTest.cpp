#include "shell/SystemContrast.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>
#include <vector>

namespace vantora {
namespace {

// Stands in for the desktop portal's settings interface.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint contrast = 0;
    bool hasReadOne = true;

public slots:
    QDBusVariant ReadOne(const QString& space, const QString& key) {
        if (!hasReadOne) sendErrorReply(QDBusError::UnknownMethod, "no ReadOne");
        return Read(space, key).variant().value<QDBusVariant>();
    }
    // The older method wraps the value in one more variant.
    QDBusVariant Read(const QString& space, const QString& key) {
        if (space != "org.freedesktop.appearance" || key != "contrast") return QDBusVariant(QVariant());
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(contrast))));
    }
};

// A bus of this test's own, so no other test's portal is seen.
class SystemContrastTest : public ::testing::Test {
protected:
    void SetUp() override {
        daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
        ASSERT_TRUE(daemon.waitForReadyRead(20000));
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "contrast-test"));
        portalBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "contrast-portal"));
        ASSERT_TRUE(bus->isConnected() && portalBus->isConnected());
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus("contrast-test");
        QDBusConnection::disconnectFromBus("contrast-portal");
        daemon.kill();
        daemon.waitForFinished();
    }
    void publish(FakePortal& portal) {
        ASSERT_TRUE(portalBus->registerService("org.freedesktop.portal.Desktop"));
        ASSERT_TRUE(portalBus->registerObject("/org/freedesktop/portal/desktop", &portal, QDBusConnection::ExportAllSlots));
    }
    template <typename Condition>
    bool eventually(Condition condition) {
        QElapsedTimer waited;
        waited.start();
        while (!condition() && waited.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }
    void change(uint contrast) {
        auto signal = QDBusMessage::createSignal("/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                                                 "SettingChanged");
        signal << QString("org.freedesktop.appearance") << QString("contrast")
               << QVariant::fromValue(QDBusVariant(QVariant::fromValue(contrast)));
        portalBus->send(signal);
    }

    int argc = 1;
    char name[8] = "test";
    char* argv[1] = {name};
    QCoreApplication app{argc, argv};
    QProcess daemon;
    std::unique_ptr<QDBusConnection> bus;
    std::unique_ptr<QDBusConnection> portalBus;  // the fake portal's own connection
};

TEST_F(SystemContrastTest, ReadsThePortalAndFollowsItsChanges) {
    FakePortal portal;
    portal.contrast = 1;
    publish(portal);
    SystemContrast contrast(*bus);
    std::vector<bool> changes;
    QObject::connect(&contrast, &SystemContrast::changed, [&changes](bool on) { changes.push_back(on); });
    ASSERT_TRUE(eventually([&] { return contrast.increased(); }));
    change(0);
    ASSERT_TRUE(eventually([&] { return !contrast.increased(); }));
    change(7);  // unknown values mean no preference
    change(1);
    ASSERT_TRUE(eventually([&] { return contrast.increased(); }));
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));
}

TEST_F(SystemContrastTest, AnOlderPortalIsReadWithRead) {
    FakePortal portal;
    portal.contrast = 1;
    portal.hasReadOne = false;
    publish(portal);
    SystemContrast contrast(*bus);
    EXPECT_TRUE(eventually([&] { return contrast.increased(); }));
}

TEST_F(SystemContrastTest, NoPortalMeansOff) {
    SystemContrast contrast(*bus);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(contrast.increased());
}

}  // namespace
}  // namespace vantora

#include "SystemContrastTest.moc"
