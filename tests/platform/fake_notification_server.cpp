#include "fake_notification_server.h"

#include <QDBusMessage>

namespace {

const auto path = QStringLiteral("/org/freedesktop/Notifications");
const auto interface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

FakeNotificationServer::FakeNotificationServer(QDBusConnection connection, QStringList capabilities)
    : m_connection(std::move(connection))
    , m_capabilities(std::move(capabilities)) {
    m_registered = m_connection.registerObject(path, this, QDBusConnection::ExportAllSlots) &&
                   m_connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

void FakeNotificationServer::invokeAction(uint id, const QString& actionKey) {
    auto signal = QDBusMessage::createSignal(path, interface, QStringLiteral("ActionInvoked"));
    signal << id << actionKey;
    m_connection.send(signal);
}

uint FakeNotificationServer::Notify(const QString& appName, uint, const QString&, const QString& summary,
                                    const QString& body, const QStringList& actions, const QVariantMap& hints, int) {
    m_notifications.append({m_nextId, appName, summary, body, actions, hints});
    return m_nextId++;
}

void FakeNotificationServer::CloseNotification(uint id) {
    m_closed.append(id);
}

QStringList FakeNotificationServer::GetCapabilities() {
    return m_capabilities;
}
