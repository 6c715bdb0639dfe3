#include "platform/postgres_record_store.h"

#include "platform/postgres_connection.h"
#include "platform/postgres_record_table.h"

namespace quillnest::postgres_record_store {

namespace {

QString recordNotFound(const QString& recordName) {
    return QStringLiteral("Record not found: ") + recordName;
}

constexpr const char* uniqueViolation = "23505";

} // namespace

CloudResult<CloudSaveOutcome> insertRecord(PostgresConnection& connection, const CloudRecordChange& change) {
    const CloudResult<PostgresStatement> statement = postgres_record_table::insertStatement(change);
    if (!statement.ok()) {
        return CloudResult<CloudSaveOutcome>::failure(statement.error());
    }
    const CloudResult<PostgresRows> rows = connection.execute(statement.value());
    if (!rows.ok()) {
        if (connection.lastSqlState() == uniqueViolation) {
            return CloudResult<CloudSaveOutcome>::failure(QStringLiteral("Record already exists: ") +
                                                          change.recordName);
        }
        return CloudResult<CloudSaveOutcome>::failure(rows.error());
    }
    return CloudResult<CloudSaveOutcome>::success(CloudSaveOutcome::saved);
}

CloudResult<CloudSaveOutcome> updateRecord(PostgresConnection& connection, const CloudRecordChange& change) {
    const CloudResult<PostgresStatement> statement = postgres_record_table::updateStatement(change);
    if (!statement.ok()) {
        return CloudResult<CloudSaveOutcome>::failure(statement.error());
    }
    const CloudResult<PostgresRows> rows = connection.execute(statement.value());
    if (!rows.ok()) {
        return CloudResult<CloudSaveOutcome>::failure(rows.error());
    }
    const PGresult* counts = rows.value().get();
    if (QByteArray(PQgetvalue(counts, 0, 0)).toLongLong() == 0) {
        return CloudResult<CloudSaveOutcome>::failure(recordNotFound(change.recordName));
    }
    const bool changed = QByteArray(PQgetvalue(counts, 0, 1)).toLongLong() > 0;
    return CloudResult<CloudSaveOutcome>::success(changed ? CloudSaveOutcome::saved : CloudSaveOutcome::leftUnchanged);
}

CloudResult<CloudRecord> selectRecord(PostgresConnection& connection, const QString& recordName) {
    const CloudResult<PostgresRows> rows = connection.execute(postgres_record_table::selectByNameStatement(recordName));
    if (!rows.ok()) {
        return CloudResult<CloudRecord>::failure(rows.error());
    }
    if (PQntuples(rows.value().get()) == 0) {
        return CloudResult<CloudRecord>::failure(recordNotFound(recordName));
    }
    return CloudResult<CloudRecord>::success(postgres_record_table::recordFromRow(rows.value().get(), 0));
}

CloudResult<std::vector<CloudRecord>> selectRecords(PostgresConnection& connection, const CloudQuery& query) {
    using Records = std::vector<CloudRecord>;
    const CloudResult<PostgresStatement> statement = postgres_record_table::queryStatement(query);
    if (!statement.ok()) {
        return CloudResult<Records>::failure(statement.error());
    }
    const CloudResult<PostgresRows> rows = connection.execute(statement.value());
    if (!rows.ok()) {
        return CloudResult<Records>::failure(rows.error());
    }
    Records records;
    const int count = PQntuples(rows.value().get());
    records.reserve(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row) {
        records.push_back(postgres_record_table::recordFromRow(rows.value().get(), row));
    }
    return CloudResult<Records>::success(std::move(records));
}

} // namespace quillnest::postgres_record_store
