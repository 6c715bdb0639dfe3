#pragma once

#include "platform/cloud_result.h"
#include "platform/postgres_statement.h"

#include <QString>
#include <libpq-fe.h>
#include <memory>

namespace quillnest {

using PostgresRows = std::shared_ptr<PGresult>;

// One connection to the database named by a connection URI, opened on first
// use and again after it broke; the record table is created on first use of
// each connection, and once asked, every connection listens for decided
// records. Not thread-safe: one thread uses it at a time. Error descriptions
// never contain the URI or its password.
class PostgresConnection {
public:
    explicit PostgresConnection(QString url);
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
    void closeConnection();
    QString redacted(QString message) const;

    QString m_url;
    QString m_password;
    QString m_urlError;
    PGconn* m_connection = nullptr;
    QByteArray m_lastSqlState;
    bool m_listening = false;
    // Announcements name the schema of the table; others belong to other users of the database.
    QByteArray m_schema;
    int m_openings = 0;
};

} // namespace quillnest
