#include "core/sqlite_database.h"

#include <limits>
#include <sqlite3.h>

namespace quillnest {
namespace {

[[noreturn]] void fail(sqlite3* database, std::string_view what) {
    throw StoreError(std::string(what) + ": " + (database ? sqlite3_errmsg(database) : "out of memory"));
}

int checkedLength(std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw StoreError("value too large for the store");
    return static_cast<int>(bytes.size());
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3* database, std::string_view sql)
    : m_database(database) {
    if (sqlite3_prepare_v3(database, sql.data(), checkedLength(sql), SQLITE_PREPARE_PERSISTENT, &m_statement,
                           nullptr) != SQLITE_OK)
        fail(database, "cannot prepare statement");
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_statement);
}

SqliteStatement& SqliteStatement::reset() {
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(m_statement, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
    sqlite3_bind_text(m_statement, index, text.data(), checkedLength(text), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::bindBlob(int index, std::string_view bytes) {
    // A zero-length blob, not NULL, even for an empty view.
    sqlite3_bind_blob(m_statement, index, bytes.empty() ? "" : bytes.data(), checkedLength(bytes), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const std::optional<std::string>& text) {
    if (text)
        return bind(index, std::string_view(*text));
    sqlite3_bind_null(m_statement, index);
    return *this;
}

SqliteStatement& SqliteStatement::bindBlob(int index, const std::optional<std::string>& bytes) {
    if (bytes)
        return bindBlob(index, std::string_view(*bytes));
    sqlite3_bind_null(m_statement, index);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const std::optional<std::int64_t>& value) {
    if (value)
        return bind(index, *value);
    sqlite3_bind_null(m_statement, index);
    return *this;
}

bool SqliteStatement::step() {
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    const std::string message = sqlite3_errmsg(m_database);
    sqlite3_reset(m_statement);
    throw StoreError("statement failed: " + message);
}

void SqliteStatement::run() {
    while (step()) {
    }
}

std::int64_t SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

std::string SqliteStatement::text(int column) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    const auto length = sqlite3_column_bytes(m_statement, column);
    return bytes ? std::string(bytes, static_cast<std::size_t>(length)) : std::string();
}

std::optional<std::string> SqliteStatement::optionalText(int column) const {
    if (sqlite3_column_type(m_statement, column) == SQLITE_NULL)
        return std::nullopt;
    return text(column);
}

std::optional<std::int64_t> SqliteStatement::optionalInteger(int column) const {
    if (sqlite3_column_type(m_statement, column) == SQLITE_NULL)
        return std::nullopt;
    return integer(column);
}

SqliteDatabase SqliteDatabase::open(const std::string& name, int flags) {
    sqlite3* database = nullptr;
    // A connection is used by one thread only, so SQLite need not lock it on
    // every call: a fetch of many rows makes several calls per row.
    const int result = sqlite3_open_v2(name.c_str(), &database, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    SqliteDatabase connection(database);
    if (result != SQLITE_OK)
        fail(database, "cannot open store " + name);
    sqlite3_extended_result_codes(database, 1);
    sqlite3_busy_timeout(database, 2000);
    connection.execute("PRAGMA foreign_keys = ON");
    return connection;
}

// SQLite quietly opens a file it may not write read-only; every save would
// then fail. Such a file is refused here like one that cannot be opened.
SqliteDatabase SqliteDatabase::openFile(const std::filesystem::path& file) {
    auto database = open(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW);
    if (sqlite3_db_readonly(database.handle(), "main") == 1)
        throw StoreError("cannot open store " + file.string() + ": the file is read-only");
    return database;
}

SqliteDatabase SqliteDatabase::openInMemory() {
    return open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY);
}

SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept
    : m_database(other.m_database) {
    other.m_database = nullptr;
}

SqliteDatabase::~SqliteDatabase() {
    sqlite3_close_v2(m_database);
}

void SqliteDatabase::execute(std::string_view sql) {
    char* message = nullptr;
    const std::string statement(sql);
    if (sqlite3_exec(m_database, statement.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errmsg(m_database);
        sqlite3_free(message);
        throw StoreError(text);
    }
}

std::int64_t SqliteDatabase::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(m_database);
}

int SqliteDatabase::changes() const {
    return sqlite3_changes(m_database);
}

std::string SqliteDatabase::errorMessage() const {
    return sqlite3_errmsg(m_database);
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& database)
    : m_database(database) {
    m_database.execute("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
    if (!m_open)
        return;
    try {
        m_database.execute("ROLLBACK");
    } catch (const StoreError&) {
        // Nothing more can be done; SQLite has rolled back on its own.
    }
}

void SqliteTransaction::commit() {
    m_database.execute("COMMIT");
    m_open = false;
}

} // namespace quillnest
