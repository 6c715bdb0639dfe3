#include "platform/postgres_decision_listener.h"

#include "platform/postgres_connection.h"

namespace quillnest {

PostgresDecisionListener::PostgresDecisionListener(std::shared_ptr<PostgresConnection> connection,
                                                   std::chrono::milliseconds reconnectDelay)
    : m_connection(std::move(connection)) {
    m_reconnectTimer.setParent(this);
    m_reconnectTimer.setSingleShot(true);
    m_reconnectTimer.setInterval(reconnectDelay);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &PostgresDecisionListener::reconnect);
}

void PostgresDecisionListener::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    m_connection->listenForDecisions();
    resume();
}

void PostgresDecisionListener::pause() {
    stopWatching();
}

void PostgresDecisionListener::resume() {
    if (!m_started) {
        return;
    }
    if (m_connection->socket() < 0) {
        m_reconnectTimer.start();
        return;
    }
    // Decisions written while no connection listened were never announced.
    if (m_connection->openings() != m_seenOpenings) {
        m_seenOpenings = m_connection->openings();
        emit decided();
    }
    readAnnouncements();
    if (m_connection->socket() < 0) {
        return;
    }
    m_socketNotifier = std::make_unique<QSocketNotifier>(m_connection->socket(), QSocketNotifier::Read);
    connect(m_socketNotifier.get(), &QSocketNotifier::activated, this, &PostgresDecisionListener::readAnnouncements);
}

void PostgresDecisionListener::readAnnouncements() {
    const CloudResult<int> announced = m_connection->takeDecisionAnnouncements();
    if (!announced.ok()) {
        stopWatching();
        m_reconnectTimer.start();
    } else if (announced.value() > 0) {
        emit decided();
    }
}

// Runs inside the notifier's own signal too, so the notifier goes later.
void PostgresDecisionListener::stopWatching() {
    if (m_socketNotifier) {
        m_socketNotifier->setEnabled(false);
        m_socketNotifier.release()->deleteLater();
    }
}

void PostgresDecisionListener::reconnect() {
    m_connection->ensureConnected();
    resume();
}

} // namespace quillnest
