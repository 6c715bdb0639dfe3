#include "platform/postgres_connection.h"

#include "platform/postgres_record_table.h"

#include <array>
#include <cerrno>
#include <poll.h>
#include <vector>

namespace quillnest {

namespace {

void ignoreNotice(void*, const char*) {}

QString passwordIn(const QString& url, QString* parseError) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.toUtf8().constData(), &error);
    if (options == nullptr) {
        // libpq's message quotes the text it could not parse, which may hold a password.
        PQfreemem(error);
        *parseError = QStringLiteral("QUILLNEST_CLOUD_URL is not a valid PostgreSQL connection URI");
        return {};
    }
    QString password;
    for (const PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
        if (qstrcmp(option->keyword, "password") == 0 && option->val != nullptr) {
            password = QString::fromUtf8(option->val);
        }
    }
    PQconninfoFree(options);
    return password;
}

bool succeeded(const PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
}

QString trimmedMessage(const char* message) {
    return QString::fromUtf8(message).trimmed();
}

} // namespace

PostgresConnection::PostgresConnection(QString url, std::chrono::milliseconds callTimeout)
    : m_url(std::move(url))
    , m_callTimeout(callTimeout) {
    m_password = passwordIn(m_url, &m_urlError);
}

PostgresConnection::~PostgresConnection() {
    closeConnection();
}

CloudResult<PostgresRows> PostgresConnection::execute(const PostgresStatement& statement) {
    const CloudResult<bool> connected = ensureConnected();
    if (!connected.ok()) {
        return CloudResult<PostgresRows>::failure(connected.error());
    }
    CloudResult<PostgresRows> result = run(statement);
    if (result.ok() || m_timedOut || PQstatus(m_connection) == CONNECTION_OK) {
        return result;
    }
    closeConnection();
    const bool wasFreshConnection = connected.value();
    if (wasFreshConnection) {
        return result;
    }
    // A connection that idled across a server restart breaks on its next use.
    const CloudResult<bool> reconnected = ensureConnected();
    if (!reconnected.ok()) {
        return CloudResult<PostgresRows>::failure(reconnected.error());
    }
    result = run(statement);
    if (!result.ok() && PQstatus(m_connection) != CONNECTION_OK) {
        closeConnection();
    }
    return result;
}

CloudResult<bool> PostgresConnection::ensureConnected() {
    if (!m_urlError.isEmpty()) {
        return CloudResult<bool>::failure(m_urlError);
    }
    if (m_connection != nullptr && PQstatus(m_connection) == CONNECTION_OK) {
        return CloudResult<bool>::success(false);
    }
    closeConnection();
    return openConnection();
}

CloudResult<bool> PostgresConnection::openConnection() {
    const QByteArray url = m_url.toUtf8();
    const QByteArray serverTimeout = "-c statement_timeout=" + QByteArray::number(m_callTimeout.count());
    // Keywords before dbname are defaults that the URI may override.
    const std::array<const char*, 9> keywords{"connect_timeout",           "keepalives_idle",  "keepalives_interval",
                                              "keepalives_count",          "tcp_user_timeout", "options",
                                              "fallback_application_name", "dbname",           nullptr};
    const std::array<const char*, 9> values{
        "10", "30", "10", "3", "30000", serverTimeout.constData(), "quillnest", url.constData(), nullptr};
    m_connection = PQconnectdbParams(keywords.data(), values.data(), 1);
    if (PQstatus(m_connection) != CONNECTION_OK) {
        const QString message = redacted(trimmedMessage(PQerrorMessage(m_connection)));
        closeConnection();
        return CloudResult<bool>::failure(QStringLiteral("Cannot reach the cloud database: ") + message);
    }
    PQsetNoticeProcessor(m_connection, ignoreNotice, nullptr);
    PQsetnonblocking(m_connection, 1);
    const CloudResult<PostgresRows> schema = run({postgres_record_table::schemaSql(), {}});
    if (!schema.ok()) {
        closeConnection();
        return CloudResult<bool>::failure(QStringLiteral("Cannot create the cloud record table: ") + schema.error());
    }
    if (m_listening) {
        const CloudStatus subscribed = subscribe();
        if (!subscribed.ok()) {
            closeConnection();
            return CloudResult<bool>::failure(subscribed.error());
        }
    }
    ++m_openings;
    return CloudResult<bool>::success(true);
}

CloudStatus PostgresConnection::listenForDecisions() {
    m_listening = true;
    const CloudResult<bool> connected = ensureConnected();
    if (!connected.ok()) {
        return CloudStatus::failure(connected.error());
    }
    // A new connection subscribed as it opened.
    return connected.value() ? cloudSuccess() : subscribe();
}

CloudStatus PostgresConnection::subscribe() {
    const CloudResult<PostgresRows> listening = run({postgres_record_table::listenSql(), {}});
    if (!listening.ok()) {
        return CloudStatus::failure(listening.error());
    }
    const CloudResult<PostgresRows> schema = run({"SELECT current_schema()", {}});
    if (!schema.ok()) {
        return CloudStatus::failure(schema.error());
    }
    m_schema = QByteArray(PQgetvalue(schema.value().get(), 0, 0));
    return cloudSuccess();
}

CloudResult<int> PostgresConnection::takeDecisionAnnouncements() {
    if (m_connection == nullptr) {
        return CloudResult<int>::failure(QStringLiteral("Not connected to the cloud database"));
    }
    if (PQconsumeInput(m_connection) == 0 || PQstatus(m_connection) != CONNECTION_OK) {
        const QString message = redacted(trimmedMessage(PQerrorMessage(m_connection)));
        closeConnection();
        return CloudResult<int>::failure(QStringLiteral("Lost the cloud database: ") + message);
    }
    int count = 0;
    while (PGnotify* announcement = PQnotifies(m_connection)) {
        if (qstrcmp(announcement->relname, postgres_record_table::decisionChannel) == 0 &&
            m_schema == announcement->extra) {
            ++count;
        }
        PQfreemem(announcement);
    }
    return CloudResult<int>::success(count);
}

int PostgresConnection::socket() const {
    return m_connection != nullptr ? PQsocket(m_connection) : -1;
}

CloudResult<PostgresRows> PostgresConnection::run(const PostgresStatement& statement) {
    std::vector<const char*> values;
    values.reserve(statement.parameters.size());
    for (const std::optional<QByteArray>& parameter : statement.parameters) {
        values.push_back(parameter ? parameter->constData() : nullptr);
    }
    m_timedOut = false;
    PostgresRows rows;
    if (send(statement, values)) {
        std::optional<PostgresRows> answer = awaitAnswer(std::chrono::steady_clock::now() + m_callTimeout);
        if (!answer) {
            return abandon();
        }
        rows = std::move(*answer);
    }
    if (succeeded(rows.get())) {
        m_lastSqlState.clear();
        return CloudResult<PostgresRows>::success(std::move(rows));
    }
    m_lastSqlState = QByteArray(PQresultErrorField(rows.get(), PG_DIAG_SQLSTATE));
    QString message = trimmedMessage(PQresultErrorMessage(rows.get()));
    if (message.isEmpty()) {
        message = trimmedMessage(PQerrorMessage(m_connection));
    }
    return CloudResult<PostgresRows>::failure(QStringLiteral("Cloud database error: ") + redacted(message));
}

// A statement without parameters may be a script of several.
bool PostgresConnection::send(const PostgresStatement& statement, const std::vector<const char*>& values) {
    if (statement.parameters.empty()) {
        return PQsendQuery(m_connection, statement.sql.constData()) != 0;
    }
    return PQsendQueryParams(m_connection, statement.sql.constData(), static_cast<int>(values.size()), nullptr,
                             values.data(), nullptr, nullptr, 0) != 0;
}

// The first failure of a script stands; otherwise its last result.
std::optional<PostgresRows> PostgresConnection::awaitAnswer(std::chrono::steady_clock::time_point deadline) {
    PostgresRows rows;
    for (;;) {
        if (!awaitResult(deadline)) {
            return std::nullopt;
        }
        PGresult* next = PQgetResult(m_connection);
        if (next == nullptr) {
            return rows;
        }
        if (rows == nullptr || succeeded(rows.get())) {
            rows = PostgresRows(next, PQclear);
        } else {
            PQclear(next);
        }
    }
}

// Whatever the server still sends on this connection is of no use now.
CloudResult<PostgresRows> PostgresConnection::abandon() {
    closeConnection();
    m_timedOut = true;
    m_lastSqlState.clear();
    return CloudResult<PostgresRows>::failure(
        QStringLiteral("Cloud database error: no answer within %1 s, connection abandoned")
            .arg(static_cast<double>(m_callTimeout.count()) / 1000.0));
}

bool PostgresConnection::awaitResult(std::chrono::steady_clock::time_point deadline) {
    while (PQflush(m_connection) == 1) {
        if (!waitForSocket(POLLIN | POLLOUT, deadline)) {
            return false;
        }
        PQconsumeInput(m_connection);
    }
    while (PQisBusy(m_connection) != 0) {
        if (!waitForSocket(POLLIN, deadline)) {
            return false;
        }
        if (PQconsumeInput(m_connection) == 0) {
            return true; // broken: PQgetResult tells how
        }
    }
    return true;
}

bool PostgresConnection::waitForSocket(short events, std::chrono::steady_clock::time_point deadline) {
    pollfd socket{PQsocket(m_connection), events, 0};
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        const int ready = ::poll(&socket, 1, static_cast<int>(left.count()));
        if (ready >= 0) {
            return ready > 0;
        }
        if (errno != EINTR) {
            return true; // libpq finds the socket broken and says so
        }
    }
}

void PostgresConnection::closeConnection() {
    if (m_connection != nullptr) {
        PQfinish(m_connection);
        m_connection = nullptr;
    }
}

QString PostgresConnection::redacted(QString message) const {
    message.replace(m_url, QStringLiteral("<cloud URL>"));
    if (!m_password.isEmpty()) {
        message.replace(m_password, QStringLiteral("***"));
    }
    return message;
}

} // namespace quillnest
