#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace quillnest {

// A failure of the storage engine, with its message.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const std::string& what)
        : std::runtime_error(what) {}
};

// One prepared statement; reset and cleared of its bindings before each use.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* database, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& reset();
    SqliteStatement& bind(int index, std::int64_t value);
    SqliteStatement& bind(int index, std::string_view text);
    SqliteStatement& bindBlob(int index, std::string_view bytes);
    SqliteStatement& bind(int index, const std::optional<std::string>& text);
    SqliteStatement& bindBlob(int index, const std::optional<std::string>& bytes);
    SqliteStatement& bind(int index, const std::optional<std::int64_t>& value);

    // True while a row is available; throws StoreError on failure.
    bool step();
    // Runs to completion; throws StoreError on failure.
    void run();

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    std::optional<std::string> optionalText(int column) const;
    std::optional<std::int64_t> optionalInteger(int column) const;

private:
    sqlite3* m_database;
    sqlite3_stmt* m_statement = nullptr;
};

// One connection with foreign keys on, used from one thread at a time. Throws
// StoreError when it cannot open.
class SqliteDatabase {
public:
    static SqliteDatabase openFile(const std::filesystem::path& file);
    static SqliteDatabase openInMemory();
    SqliteDatabase(SqliteDatabase&& other) noexcept;
    SqliteDatabase& operator=(SqliteDatabase&&) = delete;
    ~SqliteDatabase();

    sqlite3* handle() const { return m_database; }
    void execute(std::string_view sql);
    std::int64_t lastInsertRowId() const;
    int changes() const;
    std::string errorMessage() const;

private:
    explicit SqliteDatabase(sqlite3* database)
        : m_database(database) {}
    static SqliteDatabase open(const std::string& name, int flags);

    sqlite3* m_database;
};

// Begins on construction, rolls back on destruction unless committed.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& database);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void commit();

private:
    SqliteDatabase& m_database;
    bool m_open = true;
};

} // namespace quillnest
