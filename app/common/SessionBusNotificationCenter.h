#pragma once

#include <QDBusConnection>
#include <QObject>
#include <memory>

#include "platform/DistributedNotificationCenter.h"

class QDBusMessage;

// The distributed notification centre over the user's D-Bus session bus: one
// signal, "Notification" of "com.quorvel.DistributedNotifications" on the
// path "/com/quorvel/DistributedNotifications", carrying the notification's
// name and object as two texts. Signals come in on the main thread; one with
// any other payload is ignored. The session bus serves only its own user.
class SessionBusNotificationCenter final : public QObject, public platform::DistributedNotificationCenter {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/com/quorvel/DistributedNotifications";
    static constexpr const char* kInterface = "com.quorvel.DistributedNotifications";
    static constexpr const char* kSignal = "Notification";

    // A centre on the user's session bus, or nullptr when there is none
    // (no bus address in the environment, or the bus does not answer).
    static std::shared_ptr<SessionBusNotificationCenter> connectToSessionBus();
    // A centre on a given connection (tests start a private bus).
    explicit SessionBusNotificationCenter(QDBusConnection connection);
    ~SessionBusNotificationCenter() override;

    bool isConnected() const { return m_connected; }
    void postNotificationName(std::string_view name, std::string_view object) override;

private slots:
    void onSignal(const QDBusMessage& message);

private:
    QDBusConnection m_connection;
    bool m_connected = false;
};
