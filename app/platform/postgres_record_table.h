#pragma once

#include "platform/cloud_database.h"
#include "platform/postgres_statement.h"

#include <libpq-fe.h>

namespace quillnest {

// The table that holds the cloud records: one row per record, a typed column
// per known field, the record name as key. Builds the statements for it and
// reads its rows back. Field names never reach the SQL text unchecked: only
// the known fields map to columns.
namespace postgres_record_table {

// The channel on which the table announces every record that is decided
// ("status" set to "approved" or "denied"), by whichever client; the payload
// names the table's schema.
inline constexpr char decisionChannel[] = "quillnest_decided";

// Creates the table, its index and the trigger that announces decisions
// unless they exist; safe to run from several clients at once.
QByteArray schemaSql();
// Subscribes the connection to the announcements.
QByteArray listenSql();

// Each gives the statement or the description of why there is none.
CloudResult<PostgresStatement> insertStatement(const CloudRecordChange& change);
// The single row it returns holds the number of matching records and the
// number changed.
CloudResult<PostgresStatement> updateStatement(const CloudRecordChange& change);
PostgresStatement selectByNameStatement(const QString& recordName);
CloudResult<PostgresStatement> queryStatement(const CloudQuery& query);

CloudRecord recordFromRow(const PGresult* result, int row);

} // namespace postgres_record_table
} // namespace quillnest
