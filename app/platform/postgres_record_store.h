#pragma once

#include "platform/cloud_database.h"

namespace quillnest {

class PostgresConnection;

// The cloud database's calls run on one connection, each as it returns; the
// caller owns the thread. PostgresCloudDatabase runs them on its worker, the
// web service on its request threads.
namespace postgres_record_store {

CloudResult<CloudSaveOutcome> insertRecord(PostgresConnection& connection, const CloudRecordChange& change);
// A missing record is an error; a record whose condition no longer holds is left unchanged.
CloudResult<CloudSaveOutcome> updateRecord(PostgresConnection& connection, const CloudRecordChange& change);
CloudResult<CloudRecord> selectRecord(PostgresConnection& connection, const QString& recordName);
CloudResult<std::vector<CloudRecord>> selectRecords(PostgresConnection& connection, const CloudQuery& query);

} // namespace postgres_record_store
} // namespace quillnest
