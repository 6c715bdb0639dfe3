#pragma once

#include "platform/notifier.h"

#include <QDBusConnection>
#include <QDBusPendingReply>
#include <QHash>
#include <QObject>
#include <QSet>

namespace quillnest {

// Notifications through org.freedesktop.Notifications. The server's numeric
// ids are remembered per identifier so that a decided request's notification
// can be closed.
class DBusNotifier : public QObject, public Notifier {
    Q_OBJECT

public:
    explicit DBusNotifier(QDBusConnection connection = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    void post(const UserNotification& notification) override;
    void withdraw(const QString& identifier) override;

private:
    void settle(const QString& identifier, const QDBusPendingReply<uint>& reply);

    QDBusConnection m_connection;
    QHash<QString, uint> m_serverIds;
    QSet<QString> m_inFlight;
    QSet<QString> m_withdrawnInFlight;
};

} // namespace quillnest
