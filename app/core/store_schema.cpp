#include "core/store_schema.h"

#include <array>
#include <string>
#include <string_view>

namespace quillnest {
namespace {

// Step n brings version n to version n + 1. Steps are only ever appended:
// files of every earlier version must keep opening.
constexpr std::array<std::string_view, 3> migrationSteps = {
    R"sql(
    CREATE TABLE sessions (
        id INTEGER PRIMARY KEY,
        session_id TEXT NOT NULL DEFAULT '',
        device_name TEXT NOT NULL DEFAULT '',
        client_info TEXT,
        chat_summary TEXT,
        working_directory TEXT,
        transcript_path TEXT,
        created_at INTEGER NOT NULL,
        last_activity_at INTEGER NOT NULL,
        transcript_snippets_data BLOB
    );
    CREATE INDEX sessions_by_session_id ON sessions (session_id);
    CREATE INDEX sessions_by_last_activity ON sessions (last_activity_at DESC, id DESC);

    CREATE TABLE approval_requests (
        id INTEGER PRIMARY KEY,
        request_id TEXT NOT NULL,
        session INTEGER REFERENCES sessions (id) ON DELETE CASCADE,
        event_type TEXT NOT NULL DEFAULT 'PreToolUse',
        tool_name TEXT NOT NULL DEFAULT '',
        tool_input_json BLOB NOT NULL DEFAULT x'',
        summary_text TEXT NOT NULL DEFAULT '',
        risk_level TEXT NOT NULL DEFAULT 'medium',
        status TEXT NOT NULL DEFAULT 'pending',
        created_at INTEGER NOT NULL,
        responded_at INTEGER,
        responded_by TEXT,
        deny_reason TEXT,
        cloud_record_id TEXT
    );
    CREATE INDEX approval_requests_by_status ON approval_requests (status, created_at DESC, id DESC);
    CREATE INDEX approval_requests_by_request_id ON approval_requests (request_id);
    CREATE INDEX approval_requests_by_session ON approval_requests (session, id);
    )sql",
    // The snippets move out of the sessions table: its rows stay small, so
    // listing every session reads few pages.
    R"sql(
    CREATE TABLE session_transcript_snippets (
        session INTEGER PRIMARY KEY REFERENCES sessions (id) ON DELETE CASCADE,
        transcript_snippets_data BLOB NOT NULL
    );
    INSERT INTO session_transcript_snippets (session, transcript_snippets_data)
        SELECT id, transcript_snippets_data FROM sessions WHERE transcript_snippets_data IS NOT NULL;
    ALTER TABLE sessions DROP COLUMN transcript_snippets_data;
    )sql",
    // A stop's last message and an elicitation's question are what the user
    // decides on: the card shows them, so the history keeps them.
    R"sql(
    ALTER TABLE approval_requests ADD COLUMN last_assistant_message TEXT;
    ALTER TABLE approval_requests ADD COLUMN elicitation_message TEXT;
    )sql",
};

int userVersion(SqliteDatabase& database) {
    SqliteStatement query(database.handle(), "PRAGMA user_version");
    return query.step() ? static_cast<int>(query.integer(0)) : 0;
}

} // namespace

int latestSchemaVersion() {
    return static_cast<int>(migrationSteps.size());
}

void requireKnownSchema(SqliteDatabase& database) {
    const int version = userVersion(database);
    if (version > latestSchemaVersion())
        throw StoreError("the history was written by a newer version (schema " + std::to_string(version) + ")");
}

void migrateSchema(SqliteDatabase& database) {
    SqliteTransaction transaction(database);
    requireKnownSchema(database);
    const int version = userVersion(database);
    if (version == latestSchemaVersion())
        return;
    for (int step = version; step < latestSchemaVersion(); ++step)
        database.execute(migrationSteps[static_cast<std::size_t>(step)]);
    database.execute("PRAGMA user_version = " + std::to_string(latestSchemaVersion()));
    transaction.commit();
}

} // namespace quillnest
