/*
 * Carries distributed notifications as a single D-Bus signal. postNotificationName sends the name
 * and object as two strings. onSignal, subscribed in the constructor, checks the payload and
 * passes it to deliver. connectToSessionBus is the usual way to get a centre, and m_connected
 * gates both sending and unsubscribing.
 */
#include "common/SessionBusNotificationCenter.h"

#include <QDBusMessage>
#include <QFileInfo>
#include <QMetaType>
#include <QString>

std::shared_ptr<SessionBusNotificationCenter> SessionBusNotificationCenter::connectToSessionBus() {
    // Never let the bus library start a bus of its own (autolaunch): only an
    // existing session bus of this user counts.
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // With no address, a bus is assumed only when the socket XDG_RUNTIME_DIR/bus exists; otherwise
    // no connection is attempted.
    if (address.isEmpty() && (runtime.isEmpty() || !QFileInfo::exists(QString::fromLocal8Bit(runtime) + "/bus")))
        return nullptr;
    auto center = std::make_shared<SessionBusNotificationCenter>(QDBusConnection::sessionBus());
    return center->isConnected() ? center : nullptr;
}

SessionBusNotificationCenter::SessionBusNotificationCenter(QDBusConnection connection)
    : m_connection(std::move(connection)) {
    // The empty service name subscribes to this signal from any sender.
    m_connected = m_connection.isConnected() &&
                  m_connection.connect(QString(), kPath, kInterface, kSignal, this, SLOT(onSignal(QDBusMessage)));
}

SessionBusNotificationCenter::~SessionBusNotificationCenter() {
    if (m_connected) m_connection.disconnect(QString(), kPath, kInterface, kSignal, this, SLOT(onSignal(QDBusMessage)));
}

void SessionBusNotificationCenter::postNotificationName(std::string_view name, std::string_view object) {
    if (!m_connected) return;
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, kSignal);
    signal << QString::fromUtf8(name.data(), qsizetype(name.size()))
           << QString::fromUtf8(object.data(), qsizetype(object.size()));
    m_connection.send(signal);
}

void SessionBusNotificationCenter::onSignal(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    // Exactly two arguments, both strings, are required; any other message is dropped without a
    // reply.
    if (arguments.size() != 2) return;
    for (const QVariant& argument : arguments)
        if (argument.metaType() != QMetaType::fromType<QString>()) return;
    deliver(arguments[0].toString().toStdString(), arguments[1].toString().toStdString());
}
