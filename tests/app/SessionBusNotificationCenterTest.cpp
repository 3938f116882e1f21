/*
 * Starts a private dbus-daemon, connects two SessionBusNotificationCenter objects to it under the
 * connection names "sender" and "receiver", and checks that an observer fires only for
 * notifications posted with its own object. PrivateBus starts the daemon and reads the address it
 * prints. On destruction it disconnects every name it handed out and ends the daemon. spinUntil
 * runs the Qt event loop so that signals crossing the bus reach the observers' callbacks. A
 * malformed signal must be ignored, and releasing an observer's token must stop its deliveries.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <chrono>
#include <functional>
#include <string>

#include "QtTestApp.h"
#include "common/SessionBusNotificationCenter.h"

namespace {

// A private session bus for one test, ended with it.
class PrivateBus {
public:
    PrivateBus() {
        // Without the executable, or if it fails to start, m_address stays empty and isUp()
        // reports false, so the test skips instead of failing.
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) return;
        // --print-address=1 makes the daemon write its address as one line on stdout, and --nofork
        // keeps it as this QProcess so terminate() reaches it.
        m_daemon.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        if (!m_daemon.waitForStarted(30000)) return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!m_daemon.canReadLine() && std::chrono::steady_clock::now() < deadline) m_daemon.waitForReadyRead(100);
        // Whatever arrived by the deadline is taken; trimmed() drops the newline, and an empty
        // read leaves the bus down.
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus() {
        for (const auto& name : m_names) QDBusConnection::disconnectFromBus(name);
        m_daemon.terminate();
        m_daemon.waitForFinished(10000);
    }
    bool isUp() const { return !m_address.isEmpty(); }
    // connectToBus returns the existing connection when the name is already in use, so asking
    // again for "sender" reuses the sender's connection.
    QDBusConnection connect(const QString& name) {
        m_names.push_back(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

// Runs events in slices of at most 20 ms until the condition holds or the time is up; callers
// check the outcome themselves.
void spinUntil(const std::function<bool()>& condition, int milliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

TEST(SessionBusNotificationCenter, NotificationsCrossTheBusForTheirObjectOnly) {
    // A QApplication must exist before any D-Bus connection or event processing.
    qtTestApp();
    PrivateBus bus;
    if (!bus.isUp()) GTEST_SKIP() << "no dbus-daemon here";
    SessionBusNotificationCenter sender(bus.connect("sender"));
    SessionBusNotificationCenter receiver(bus.connect("receiver"));
    ASSERT_TRUE(sender.isConnected());
    ASSERT_TRUE(receiver.isConnected());

    int ours = 0, others = 0;
    auto ourToken = receiver.addObserver("com.example.Ask", "com.example.Us", [&] { ++ours; });
    auto otherToken = receiver.addObserver("com.example.Ask", "com.example.Them", [&] { ++others; });

    // A signal of the same name whose payload is not two texts is ignored.
    QDBusMessage malformed = QDBusMessage::createSignal(SessionBusNotificationCenter::kPath,
                                                        SessionBusNotificationCenter::kInterface,
                                                        SessionBusNotificationCenter::kSignal);
    // The second argument is an int, not a string, so this payload does not carry two texts.
    malformed << QString("com.example.Ask") << 42;
    bus.connect("sender").send(malformed);
    sender.postNotificationName("com.example.Ask", "com.example.Us");
    spinUntil([&] { return ours > 0; }, 30000);
    EXPECT_EQ(ours, 1);
    // The idle 200 ms gives the malformed signal, or a duplicate, time to be counted if it were
    // going to be.
    spinUntil([] { return false; }, 200);  // anything else would have arrived by now
    EXPECT_EQ(ours, 1);
    EXPECT_EQ(others, 0);

    // Resetting the token ends the "Us" observation, so the later "Us" post, sent after "Them",
    // must leave ours at 1.
    ourToken.reset();
    sender.postNotificationName("com.example.Ask", "com.example.Them");
    sender.postNotificationName("com.example.Ask", "com.example.Us");
    spinUntil([&] { return others > 0; }, 30000);
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(others, 1);
    EXPECT_EQ(ours, 1) << "an ended observation hears nothing";
}
