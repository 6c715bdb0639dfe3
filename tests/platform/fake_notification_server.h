#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// Plays the desktop's notification service on a test bus and records calls.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification {
        uint id;
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    explicit FakeNotificationServer(QDBusConnection connection,
                                    QStringList capabilities = {QStringLiteral("body"), QStringLiteral("sound")});

    bool isRegistered() const { return m_registered; }
    const QList<Notification>& notifications() const { return m_notifications; }
    const QList<uint>& closed() const { return m_closed; }

    // The user took an action in a notification, as the server reports it.
    void invokeAction(uint id, const QString& actionKey);

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();

private:
    QDBusConnection m_connection;
    QStringList m_capabilities;
    bool m_registered = false;
    uint m_nextId = 1;
    QList<Notification> m_notifications;
    QList<uint> m_closed;
};
