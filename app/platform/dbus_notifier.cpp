#include "platform/dbus_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace quillnest {
namespace {

const auto service = QStringLiteral("org.freedesktop.Notifications");
const auto path = QStringLiteral("/org/freedesktop/Notifications");
const auto interface = QStringLiteral("org.freedesktop.Notifications");
const auto applicationName = QStringLiteral("Quillnest");
constexpr int serverDefaultTimeout = -1;

// The text comes from the agent and the user's files: a server that renders
// markup must show it as it is.
QString bodyText(const UserNotification& notification, const QStringList& capabilities) {
    const QString body =
        notification.subtitle.isEmpty() ? notification.body : notification.subtitle + u'\n' + notification.body;
    return capabilities.contains(QStringLiteral("body-markup")) ? body.toHtmlEscaped() : body;
}

QStringList actionList(const UserNotification& notification, const QStringList& capabilities) {
    QStringList actions;
    if (!capabilities.contains(QStringLiteral("actions")))
        return actions;
    for (const NotificationAction& action : notification.actions)
        actions << action.key << action.label;
    return actions;
}

QDBusMessage notifyCall(const UserNotification& notification, const QStringList& capabilities) {
    const QVariantMap hints{
        {QStringLiteral("sound-name"), QStringLiteral("message-new-instant")},
        {QStringLiteral("desktop-entry"), QStringLiteral("org.quillnest.Quillnest")},
    };
    auto call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    call << applicationName << uint{0} << QStringLiteral("quillnest") << notification.title
         << bodyText(notification, capabilities) << actionList(notification, capabilities) << hints
         << serverDefaultTimeout;
    return call;
}

void closeNotification(QDBusConnection& connection, uint serverId) {
    auto call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("CloseNotification"));
    call << serverId;
    connection.asyncCall(call);
}

} // namespace

DBusNotifier::DBusNotifier(QDBusConnection connection, QObject* parent)
    : QObject(parent)
    , m_connection(std::move(connection)) {
    m_connection.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                         SLOT(onActionInvoked(uint, QString)));
    m_connection.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                         SLOT(onNotificationClosed(uint, uint)));
}

// The server may change between two notifications, so each post asks it
// first what it can show.
void DBusNotifier::post(const UserNotification& notification) {
    if (!m_connection.isConnected())
        return;
    m_inFlight.insert(notification.identifier);
    const auto call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, notification](QDBusPendingCallWatcher* finished) {
        const QDBusPendingReply<QStringList> capabilities = *finished;
        finished->deleteLater();
        notify(notification, capabilities.isError() ? QStringList() : capabilities.value());
    });
}

void DBusNotifier::notify(const UserNotification& notification, const QStringList& capabilities) {
    if (m_withdrawnInFlight.remove(notification.identifier)) {
        m_inFlight.remove(notification.identifier);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(notifyCall(notification, capabilities)), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, identifier = notification.identifier](QDBusPendingCallWatcher* finished) {
                settle(identifier, *finished);
                finished->deleteLater();
            });
}

void DBusNotifier::withdraw(const QString& identifier) {
    if (m_inFlight.contains(identifier)) {
        m_withdrawnInFlight.insert(identifier);
        return;
    }
    if (const auto serverId = m_serverIds.find(identifier); serverId != m_serverIds.end()) {
        closeNotification(m_connection, serverId.value());
        m_serverIds.erase(serverId);
    }
}

void DBusNotifier::setActionHandler(ActionHandler handler) {
    m_actionHandler = std::move(handler);
}

// A notification withdrawn while its Notify call was in flight is closed as
// soon as the server tells us its id.
void DBusNotifier::settle(const QString& identifier, const QDBusPendingReply<uint>& reply) {
    m_inFlight.remove(identifier);
    const bool withdrawn = m_withdrawnInFlight.remove(identifier);
    if (reply.isError())
        return;
    if (withdrawn)
        closeNotification(m_connection, reply.value());
    else
        m_serverIds.insert(identifier, reply.value());
}

void DBusNotifier::onActionInvoked(uint serverId, const QString& actionKey) {
    const QString identifier = identifierOf(serverId);
    if (!identifier.isEmpty() && m_actionHandler)
        m_actionHandler(identifier, actionKey);
}

void DBusNotifier::onNotificationClosed(uint serverId, uint) {
    m_serverIds.remove(identifierOf(serverId));
}

QString DBusNotifier::identifierOf(uint serverId) const {
    for (auto entry = m_serverIds.cbegin(); entry != m_serverIds.cend(); ++entry) {
        if (entry.value() == serverId)
            return entry.key();
    }
    return {};
}

} // namespace quillnest
