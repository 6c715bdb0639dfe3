#pragma once

#include "platform/cloud_result.h"
#include "platform/postgres_statement.h"

#include <QString>
#include <chrono>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <vector>

namespace quillnest {

using PostgresRows = std::shared_ptr<PGresult>;

// One connection to the database named by a connection URI, opened on first
// use and again after it broke; the record table is created on first use of
// each connection, and once asked, every connection listens for decided
// records. Not thread-safe: one thread uses it at a time. Error descriptions
// never contain the URI or its password.
//
// No call waits for ever: opening gives up after the connect timeout, the
// server ends a statement after the call timeout, TCP keepalives notice a
// peer that vanished, and a statement whose answer has not arrived within
// the call timeout is abandoned with its connection (a network that drops
// packets silently would otherwise hold the one worker for good). The next
// call opens a new connection, which listens again if asked to.
class PostgresConnection {
public:
    static constexpr std::chrono::milliseconds defaultCallTimeout{30000};

    explicit PostgresConnection(QString url, std::chrono::milliseconds callTimeout = defaultCallTimeout);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // Runs statement; a connection that broke since its last use is opened
    // again and the statement tried once more.
    CloudResult<PostgresRows> execute(const PostgresStatement& statement);

    // SQLSTATE of the last failed statement, such as "23505" for a duplicate key.
    const QByteArray& lastSqlState() const { return m_lastSqlState; }

    // Gives whether a new connection was opened, or the error.
    CloudResult<bool> ensureConnected();

    // From now on every connection listens for decided records, the open one included.
    CloudStatus listenForDecisions();
    // Reads what the server sent since the last look: the number of decisions
    // announced for this connection's schema. A broken connection is closed
    // and gives its error.
    CloudResult<int> takeDecisionAnnouncements();
    // The socket of the open connection, or -1.
    int socket() const;
    // Counts the connections opened so far; a new count means a new socket
    // and a time without listening before it.
    int openings() const { return m_openings; }

private:
    CloudResult<bool> openConnection();
    CloudStatus subscribe();
    CloudResult<PostgresRows> run(const PostgresStatement& statement);
    bool send(const PostgresStatement& statement, const std::vector<const char*>& values);
    // The statement's result; absent when the deadline passed first.
    std::optional<PostgresRows> awaitAnswer(std::chrono::steady_clock::time_point deadline);
    CloudResult<PostgresRows> abandon();
    // Waits until libpq holds a whole result; false when the deadline passed first.
    bool awaitResult(std::chrono::steady_clock::time_point deadline);
    bool waitForSocket(short events, std::chrono::steady_clock::time_point deadline);
    void closeConnection();
    QString redacted(QString message) const;

    QString m_url;
    QString m_password;
    QString m_urlError;
    PGconn* m_connection = nullptr;
    QByteArray m_lastSqlState;
    std::chrono::milliseconds m_callTimeout;
    bool m_timedOut = false;
    bool m_listening = false;
    // Announcements name the schema of the table; others belong to other users of the database.
    QByteArray m_schema;
    int m_openings = 0;
};

} // namespace quillnest
