#pragma once

#include "core/sqlite_database.h"

namespace quillnest {

// The version of the history schema this build writes (PRAGMA user_version).
int latestSchemaVersion();

// Throws StoreError when the database was written by a newer version; reads
// only, so that such a file is left exactly as it was.
void requireKnownSchema(SqliteDatabase& database);

// Brings the database from its version to the latest, one step at a time, all
// steps in one transaction. Throws StoreError (and changes nothing) on failure
// or when the database was written by a newer version.
void migrateSchema(SqliteDatabase& database);

} // namespace quillnest
