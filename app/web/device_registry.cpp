#include "web/device_registry.h"

#include "platform/postgres_connection.h"
#include "web/device_token.h"

#include <QTimeZone>

namespace quillnest {

namespace {

constexpr qsizetype maxNameLength = 64;
constexpr const char* uniqueViolation = "23505";

template <typename T>
CloudResult<T> failureOf(const CloudResult<PostgresRows>& rows) {
    return CloudResult<T>::failure(rows.error());
}

} // namespace

DeviceRegistry::DeviceRegistry(PostgresConnection& connection)
    : m_connection(connection) {}

std::optional<QString> DeviceRegistry::problemWithName(const QString& name) {
    if (name.trimmed().isEmpty()) {
        return QStringLiteral("Der Gerätename ist leer.");
    }
    if (name.size() > maxNameLength) {
        return QStringLiteral("Der Gerätename ist länger als 64 Zeichen.");
    }
    for (const QChar character : name) {
        if (character.category() == QChar::Other_Control || character.category() == QChar::Other_Format) {
            return QStringLiteral("Der Gerätename enthält Steuerzeichen.");
        }
    }
    return std::nullopt;
}

CloudStatus DeviceRegistry::ensureTable() {
    if (m_tableReady) {
        return cloudSuccess();
    }
    const CloudResult<PostgresRows> rows =
        m_connection.execute({"CREATE TABLE IF NOT EXISTS web_devices (name text PRIMARY KEY, "
                              "token_hash text NOT NULL UNIQUE, paired_at timestamptz NOT NULL DEFAULT now())",
                              {}});
    // Two clients creating the table at once: the loser sees a duplicate key, and the table is there.
    if (!rows.ok() && m_connection.lastSqlState() != uniqueViolation) {
        return CloudStatus::failure(rows.error());
    }
    m_tableReady = true;
    return cloudSuccess();
}

CloudResult<QString> DeviceRegistry::add(const QString& name) {
    if (const std::optional<QString> problem = problemWithName(name)) {
        return CloudResult<QString>::failure(*problem);
    }
    if (const CloudStatus table = ensureTable(); !table.ok()) {
        return CloudResult<QString>::failure(table.error());
    }
    const QString token = device_token::generate();
    const CloudResult<PostgresRows> rows = m_connection.execute(
        {"INSERT INTO web_devices (name, token_hash) VALUES ($1, $2)", {name.toUtf8(), device_token::hashOf(token)}});
    if (!rows.ok()) {
        if (m_connection.lastSqlState() == uniqueViolation) {
            return CloudResult<QString>::failure(QStringLiteral("Ein Gerät dieses Namens ist schon gekoppelt: ") +
                                                 name);
        }
        return failureOf<QString>(rows);
    }
    return CloudResult<QString>::success(token);
}

CloudResult<std::vector<WebDevice>> DeviceRegistry::list() {
    using Devices = std::vector<WebDevice>;
    if (const CloudStatus table = ensureTable(); !table.ok()) {
        return CloudResult<Devices>::failure(table.error());
    }
    const CloudResult<PostgresRows> rows = m_connection.execute(
        {"SELECT name, floor(extract(epoch from paired_at) * 1000)::bigint FROM web_devices ORDER BY name", {}});
    if (!rows.ok()) {
        return failureOf<Devices>(rows);
    }
    Devices devices;
    const PGresult* result = rows.value().get();
    for (int row = 0; row < PQntuples(result); ++row) {
        devices.push_back(
            {QString::fromUtf8(PQgetvalue(result, row, 0)),
             QDateTime::fromMSecsSinceEpoch(QByteArray(PQgetvalue(result, row, 1)).toLongLong(), QTimeZone::utc())});
    }
    return CloudResult<Devices>::success(std::move(devices));
}

CloudResult<bool> DeviceRegistry::revoke(const QString& name) {
    if (const CloudStatus table = ensureTable(); !table.ok()) {
        return CloudResult<bool>::failure(table.error());
    }
    const CloudResult<PostgresRows> rows =
        m_connection.execute({"DELETE FROM web_devices WHERE name = $1", {name.toUtf8()}});
    if (!rows.ok()) {
        return failureOf<bool>(rows);
    }
    return CloudResult<bool>::success(QByteArray(PQcmdTuples(rows.value().get())) != "0");
}

CloudResult<std::optional<QString>> DeviceRegistry::deviceFor(const QString& token) {
    using Device = std::optional<QString>;
    if (const CloudStatus table = ensureTable(); !table.ok()) {
        return CloudResult<Device>::failure(table.error());
    }
    const CloudResult<PostgresRows> rows =
        m_connection.execute({"SELECT name FROM web_devices WHERE token_hash = $1", {device_token::hashOf(token)}});
    if (!rows.ok()) {
        return failureOf<Device>(rows);
    }
    if (PQntuples(rows.value().get()) == 0) {
        return CloudResult<Device>::success(std::nullopt);
    }
    return CloudResult<Device>::success(QString::fromUtf8(PQgetvalue(rows.value().get(), 0, 0)));
}

} // namespace quillnest
