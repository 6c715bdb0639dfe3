#pragma once

#include "platform/notifier.h"

#include <QDBusConnection>
#include <QDBusPendingReply>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

namespace quillnest {

// Notifications through org.freedesktop.Notifications. The server's numeric
// ids are remembered per identifier, so that a decided request's
// notification can be closed and an action taken in it traced back; actions
// in notifications of other programs are ignored. Actions are offered, and
// text is escaped, as far as the server's capabilities call for it.
class DBusNotifier : public QObject, public Notifier {
    Q_OBJECT

public:
    explicit DBusNotifier(QDBusConnection connection = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    void post(const UserNotification& notification) override;
    void withdraw(const QString& identifier) override;
    void setActionHandler(ActionHandler handler) override;

private slots:
    void onActionInvoked(uint serverId, const QString& actionKey);
    void onNotificationClosed(uint serverId, uint reason);

private:
    void notify(const UserNotification& notification, const QStringList& capabilities);
    void settle(const QString& identifier, const QDBusPendingReply<uint>& reply);
    QString identifierOf(uint serverId) const;

    QDBusConnection m_connection;
    ActionHandler m_actionHandler;
    QHash<QString, uint> m_serverIds;
    QSet<QString> m_inFlight;
    QSet<QString> m_withdrawnInFlight;
};

} // namespace quillnest
