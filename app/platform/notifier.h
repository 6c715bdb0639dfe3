#pragma once

#include <QString>

namespace quillnest {

// One desktop notification, identified so it can be withdrawn later.
struct UserNotification {
    QString identifier;
    QString title;
    QString subtitle;
    QString body;
};

// Posts and withdraws desktop notifications. Failures are silent: a desktop
// without a notification service simply shows nothing.
class Notifier {
public:
    virtual ~Notifier() = default;

    virtual void post(const UserNotification& notification) = 0;
    virtual void withdraw(const QString& identifier) = 0;
};

} // namespace quillnest
