#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace quillnest {

// A choice offered in a notification; key names it when it is taken.
struct NotificationAction {
    QString key;
    QString label;

    friend bool operator==(const NotificationAction&, const NotificationAction&) = default;
};

// The key of the action taken by clicking the notification itself.
inline const QString defaultNotificationAction = QStringLiteral("default");

// One desktop notification, identified so it can be withdrawn later.
struct UserNotification {
    QString identifier;
    QString title;
    QString subtitle;
    QString body;
    // Offered in this order where the desktop shows actions; ignored elsewhere.
    QList<NotificationAction> actions = {};
};

// Posts and withdraws desktop notifications and reports the actions taken in
// them. Failures are silent: a desktop without a notification service simply
// shows nothing.
class Notifier {
public:
    using ActionHandler = std::function<void(const QString& identifier, const QString& actionKey)>;

    virtual ~Notifier() = default;

    virtual void post(const UserNotification& notification) = 0;
    virtual void withdraw(const QString& identifier) = 0;
    // handler runs on the main thread for each action taken in a notification
    // posted here; an empty handler stops the reports.
    virtual void setActionHandler(ActionHandler handler) = 0;
};

} // namespace quillnest
