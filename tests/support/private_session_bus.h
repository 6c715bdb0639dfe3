#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

namespace testing_support {

// A D-Bus session bus of the test's own, started with dbus-daemon and
// stopped with the object.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    const QString& address() const { return m_address; }

    // A new, separately named connection to the bus.
    QDBusConnection connect(const QString& name) const;

private:
    QProcess m_daemon;
    QString m_address;
    mutable QStringList m_connectionNames;
};

} // namespace testing_support
