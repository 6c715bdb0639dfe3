#include "fake_notification_server.h"

FakeNotificationServer::FakeNotificationServer(QDBusConnection connection)
    : m_connection(std::move(connection)) {
    m_registered = m_connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                               QDBusConnection::ExportAllSlots) &&
                   m_connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

uint FakeNotificationServer::Notify(const QString& appName, uint, const QString&, const QString& summary,
                                    const QString& body, const QStringList&, const QVariantMap& hints, int) {
    m_notifications.append({m_nextId, appName, summary, body, hints});
    return m_nextId++;
}

void FakeNotificationServer::CloseNotification(uint id) {
    m_closed.append(id);
}

QStringList FakeNotificationServer::GetCapabilities() {
    return {QStringLiteral("body"), QStringLiteral("sound")};
}
