#include "platform/postgres_connection.h"

#include "platform/postgres_record_table.h"

#include <array>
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

QString trimmedMessage(const char* message) {
    return QString::fromUtf8(message).trimmed();
}

} // namespace

PostgresConnection::PostgresConnection(QString url)
    : m_url(std::move(url)) {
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
    if (result.ok() || PQstatus(m_connection) == CONNECTION_OK) {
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
    // Keywords before dbname are defaults that the URI may override.
    const std::array<const char*, 4> keywords{"connect_timeout", "fallback_application_name", "dbname", nullptr};
    const std::array<const char*, 4> values{"10", "quillnest", url.constData(), nullptr};
    m_connection = PQconnectdbParams(keywords.data(), values.data(), 1);
    if (PQstatus(m_connection) != CONNECTION_OK) {
        const QString message = redacted(trimmedMessage(PQerrorMessage(m_connection)));
        closeConnection();
        return CloudResult<bool>::failure(QStringLiteral("Cannot reach the cloud database: ") + message);
    }
    PQsetNoticeProcessor(m_connection, ignoreNotice, nullptr);
    PGresult* schema = PQexec(m_connection, postgres_record_table::schemaSql().constData());
    const bool created = PQresultStatus(schema) == PGRES_TUPLES_OK || PQresultStatus(schema) == PGRES_COMMAND_OK;
    const QString message = redacted(trimmedMessage(PQresultErrorMessage(schema)));
    PQclear(schema);
    if (!created) {
        closeConnection();
        return CloudResult<bool>::failure(QStringLiteral("Cannot create the cloud record table: ") + message);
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
    PostgresRows rows(PQexecParams(m_connection, statement.sql.constData(), static_cast<int>(values.size()), nullptr,
                                   values.data(), nullptr, nullptr, 0),
                      PQclear);
    const ExecStatusType status = PQresultStatus(rows.get());
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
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
