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

QDBusMessage notifyCall(const UserNotification& notification) {
    const QString body =
        notification.subtitle.isEmpty() ? notification.body : notification.subtitle + u'\n' + notification.body;
    const QVariantMap hints{
        {QStringLiteral("sound-name"), QStringLiteral("message-new-instant")},
        {QStringLiteral("desktop-entry"), QStringLiteral("org.quillnest.Quillnest")},
    };
    auto call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    call << applicationName << uint{0} << QStringLiteral("quillnest") << notification.title << body << QStringList{}
         << hints << serverDefaultTimeout;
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
    , m_connection(std::move(connection)) {}

void DBusNotifier::post(const UserNotification& notification) {
    if (!m_connection.isConnected())
        return;
    m_inFlight.insert(notification.identifier);
    auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(notifyCall(notification)), this);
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

} // namespace quillnest
