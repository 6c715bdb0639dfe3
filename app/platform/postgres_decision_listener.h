#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <memory>

namespace quillnest {

class PostgresConnection;

// Listens on the database's one connection for announced decisions while the
// connection is idle. Lives on the thread that runs the connection's
// statements, which pause it around each one: a statement may close the
// connection and open another. A lost connection is opened again after
// reconnectDelay, and again until it succeeds.
class PostgresDecisionListener : public QObject {
    Q_OBJECT

public:
    PostgresDecisionListener(std::shared_ptr<PostgresConnection> connection, std::chrono::milliseconds reconnectDelay);

    // Starts listening; later calls do nothing.
    void start();
    // Stops watching the socket before a statement runs on the connection.
    void pause();
    // Takes what arrived meanwhile and watches the socket again.
    void resume();

signals:
    // A decision was announced, or a new connection may have missed some.
    void decided();

private:
    void readAnnouncements();
    void stopWatching();
    void reconnect();

    std::shared_ptr<PostgresConnection> m_connection;
    std::unique_ptr<QSocketNotifier> m_socketNotifier;
    QTimer m_reconnectTimer;
    bool m_started = false;
    int m_seenOpenings = 0;
};

} // namespace quillnest
