#include "core/store.h"

#include "core/diagnostics.h"
#include "core/store_schema.h"
#include "tandrel/atomic_file.h"

#include <QStandardPaths>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace quillnest {
namespace {

constexpr mode_t privateFileMode = S_IRUSR | S_IWUSR;

constexpr std::string_view sessionColumns =
    "id, session_id, device_name, client_info, chat_summary, working_directory, transcript_path, created_at, "
    "last_activity_at";
constexpr std::string_view snippetsColumn =
    "(SELECT transcript_snippets_data FROM session_transcript_snippets WHERE session = sessions.id)";
constexpr std::string_view requestColumns =
    "id, request_id, session, event_type, tool_name, tool_input_json, summary_text, risk_level, status, created_at, "
    "responded_at, responded_by, deny_reason, cloud_record_id, last_assistant_message, elicitation_message";

std::string selectSessions(std::string_view rest) {
    return "SELECT " + std::string(sessionColumns) + " FROM sessions " + std::string(rest);
}

std::string selectSessionsWithSnippets(std::string_view rest) {
    return "SELECT " + std::string(sessionColumns) + ", " + std::string(snippetsColumn) + " FROM sessions " +
           std::string(rest);
}

std::string selectRequests(std::string_view rest) {
    return "SELECT " + std::string(requestColumns) + " FROM approval_requests " + std::string(rest);
}

std::int64_t seconds(tandrel::Timestamp time) {
    return time.time_since_epoch().count();
}

std::optional<std::int64_t> seconds(const std::optional<tandrel::Timestamp>& time) {
    return time ? std::optional(seconds(*time)) : std::nullopt;
}

tandrel::Timestamp timestamp(std::int64_t seconds) {
    return tandrel::Timestamp{std::chrono::seconds{seconds}};
}

std::optional<tandrel::Timestamp> timestamp(const std::optional<std::int64_t>& seconds) {
    return seconds ? std::optional(timestamp(*seconds)) : std::nullopt;
}

// Every member is given, so no default (the current time) is computed per row.
CDSession sessionWithoutSnippetsFromRow(const SqliteStatement& row) {
    return CDSession{
        .persistentId = row.integer(0),
        .sessionId = row.text(1),
        .deviceName = row.text(2),
        .clientInfo = row.optionalText(3),
        .chatSummary = row.optionalText(4),
        .workingDirectory = row.optionalText(5),
        .transcriptPath = row.optionalText(6),
        .createdAt = timestamp(row.integer(7)),
        .lastActivityAt = timestamp(row.integer(8)),
        .transcriptSnippetsData = std::nullopt,
        .snippetsLoaded = false,
    };
}

CDSession sessionFromRow(const SqliteStatement& row) {
    auto session = sessionWithoutSnippetsFromRow(row);
    session.transcriptSnippetsData = row.optionalText(9);
    session.snippetsLoaded = true;
    return session;
}

// A row whose request id cannot be read was not written by this store; it is
// left out rather than shown with an identity it does not have.
std::optional<CDApprovalRequest> requestFromRow(const SqliteStatement& row) {
    const auto requestId = tandrel::Uuid::parse(row.text(1));
    if (!requestId)
        return std::nullopt;
    return CDApprovalRequest{
        .persistentId = row.integer(0),
        .requestId = *requestId,
        .session = row.optionalInteger(2),
        .eventType = row.text(3),
        .toolName = row.text(4),
        .toolInputJSON = row.text(5),
        .summaryText = row.text(6),
        .riskLevel = row.text(7),
        .status = row.text(8),
        .createdAt = timestamp(row.integer(9)),
        .respondedAt = timestamp(row.optionalInteger(10)),
        .respondedBy = row.optionalText(11),
        .denyReason = row.optionalText(12),
        .cloudRecordId = row.optionalText(13),
        .lastAssistantMessage = row.optionalText(14),
        .elicitationMessage = row.optionalText(15),
    };
}

// Single-row lookups reset their statement at once so that no read stays open.
std::optional<CDSession> firstSession(SqliteStatement& query) {
    std::optional<CDSession> session;
    if (query.step())
        session = sessionFromRow(query);
    query.reset();
    return session;
}

std::optional<CDApprovalRequest> firstRequest(SqliteStatement& query) {
    std::optional<CDApprovalRequest> request;
    if (query.step())
        request = requestFromRow(query);
    query.reset();
    return request;
}

std::vector<CDSession> allSessionsWithoutSnippets(SqliteStatement& query) {
    std::vector<CDSession> sessions;
    while (query.step())
        sessions.push_back(sessionWithoutSnippetsFromRow(query));
    return sessions;
}

std::vector<CDApprovalRequest> allRequests(SqliteStatement& query) {
    std::vector<CDApprovalRequest> requests;
    while (query.step()) {
        if (auto request = requestFromRow(query))
            requests.push_back(std::move(*request));
    }
    return requests;
}

// Binds the attributes in column order from index 1; the identity is bound by the caller.
void bindSession(SqliteStatement& statement, const CDSession& session) {
    statement.bind(1, std::string_view(session.sessionId))
        .bind(2, std::string_view(session.deviceName))
        .bind(3, session.clientInfo)
        .bind(4, session.chatSummary)
        .bind(5, session.workingDirectory)
        .bind(6, session.transcriptPath)
        .bind(7, seconds(session.createdAt))
        .bind(8, seconds(session.lastActivityAt));
}

void bindRequest(SqliteStatement& statement, const CDApprovalRequest& request) {
    statement.bind(1, std::string_view(request.requestId.toString()))
        .bind(2, request.session)
        .bind(3, std::string_view(request.eventType))
        .bind(4, std::string_view(request.toolName))
        .bindBlob(5, std::string_view(request.toolInputJSON))
        .bind(6, std::string_view(request.summaryText))
        .bind(7, std::string_view(request.riskLevel))
        .bind(8, std::string_view(request.status))
        .bind(9, seconds(request.createdAt))
        .bind(10, seconds(request.respondedAt))
        .bind(11, request.respondedBy)
        .bind(12, request.denyReason)
        .bind(13, request.cloudRecordId)
        .bind(14, request.lastAssistantMessage)
        .bind(15, request.elicitationMessage);
}

void configureFile(SqliteDatabase& database) {
    database.execute("PRAGMA journal_mode = WAL");
    database.execute("PRAGMA synchronous = NORMAL");
    // The session list reads every session on each refresh: keep the pages
    // in memory rather than copying them in from the file each time.
    database.execute("PRAGMA cache_size = -32768");
    database.execute("PRAGMA mmap_size = 268435456");
}

// The history holds every command, file content and transcript snippet the
// agent sent: only this user may read it, an existing one too. SQLite gives
// its -wal and -shm files the mode of the database file.
void makePrivate(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, privateFileMode);
    if (fd >= 0) {
        ::fchmod(fd, privateFileMode);
        ::close(fd);
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        ::chmod((file.string() + suffix).c_str(), privateFileMode);
}

} // namespace

// Prepared once per store: the fetches run on every refresh.
struct Store::Statements {
    explicit Statements(sqlite3* db)
        : insertSession(db, "INSERT INTO sessions (session_id, device_name, client_info, chat_summary, "
                            "working_directory, transcript_path, created_at, last_activity_at) "
                            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
        , updateSession(db, "UPDATE sessions SET session_id = ?1, device_name = ?2, client_info = ?3, "
                            "chat_summary = ?4, working_directory = ?5, transcript_path = ?6, created_at = ?7, "
                            "last_activity_at = ?8 WHERE id = ?9")
        , replaceSnippets(db, "INSERT OR REPLACE INTO session_transcript_snippets (session, "
                              "transcript_snippets_data) VALUES (?1, ?2)")
        , deleteSnippets(db, "DELETE FROM session_transcript_snippets WHERE session = ?1")
        , deleteSession(db, "DELETE FROM sessions WHERE id = ?1")
        , insertRequest(db, "INSERT INTO approval_requests (request_id, session, event_type, tool_name, "
                            "tool_input_json, summary_text, risk_level, status, created_at, responded_at, "
                            "responded_by, deny_reason, cloud_record_id, last_assistant_message, elicitation_message) "
                            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)")
        , updateRequest(db,
                        "UPDATE approval_requests SET request_id = ?1, session = ?2, event_type = ?3, "
                        "tool_name = ?4, tool_input_json = ?5, summary_text = ?6, risk_level = ?7, status = ?8, "
                        "created_at = ?9, responded_at = ?10, responded_by = ?11, deny_reason = ?12, "
                        "cloud_record_id = ?13, last_assistant_message = ?14, elicitation_message = ?15 WHERE id = ?16")
        , deleteRequest(db, "DELETE FROM approval_requests WHERE id = ?1")
        , pendingRequests(db, selectRequests("WHERE status = 'pending' ORDER BY created_at DESC, id DESC"))
        , pendingRequestsBefore(db, selectRequests("WHERE status = 'pending' AND created_at < ?1"))
        , requestById(db, selectRequests("WHERE request_id = ?1 ORDER BY id LIMIT 1"))
        , sessionById(db, selectSessionsWithSnippets("WHERE session_id = ?1 ORDER BY id LIMIT 1"))
        , everySession(db, selectSessions(""))
        , requestsOfSession(db, selectRequests("WHERE session = ?1 ORDER BY id"))
        , openRequestsOfSession(db, selectRequests("WHERE session = ?1 AND status = 'pending' ORDER BY id"))
        , sessionByPersistentId(db, selectSessionsWithSnippets("WHERE id = ?1")) {}

    SqliteStatement insertSession;
    SqliteStatement updateSession;
    SqliteStatement replaceSnippets;
    SqliteStatement deleteSnippets;
    SqliteStatement deleteSession;
    SqliteStatement insertRequest;
    SqliteStatement updateRequest;
    SqliteStatement deleteRequest;
    SqliteStatement pendingRequests;
    SqliteStatement pendingRequestsBefore;
    SqliteStatement requestById;
    SqliteStatement sessionById;
    SqliteStatement everySession;
    SqliteStatement requestsOfSession;
    SqliteStatement openRequestsOfSession;
    SqliteStatement sessionByPersistentId;
};

Store::Store(SqliteDatabase database, bool inMemory)
    : m_database(std::move(database))
    , m_statements(std::make_unique<Statements>(m_database.handle()))
    , m_inMemory(inMemory) {}

Store::~Store() = default;

std::unique_ptr<Store> Store::openFile(const std::filesystem::path& file) {
    makePrivate(file);
    auto database = SqliteDatabase::openFile(file);
    // Also the first read of the file: one that is not a database fails here,
    // before the journal mode below would rewrite its header.
    requireKnownSchema(database);
    configureFile(database);
    migrateSchema(database);
    return std::unique_ptr<Store>(new Store(std::move(database), false));
}

std::unique_ptr<Store> Store::openInMemory() {
    auto database = SqliteDatabase::openInMemory();
    migrateSchema(database);
    return std::unique_ptr<Store>(new Store(std::move(database), true));
}

std::filesystem::path Store::defaultLocation() {
    const auto directory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return std::filesystem::path(directory.toStdString()) / "history.sqlite";
}

std::unique_ptr<Store> Store::openDefault() {
    return openDefault(defaultLocation());
}

std::unique_ptr<Store> Store::openDefault(const std::filesystem::path& file) {
    try {
        // The history's own directory is for this user alone, also when it exists.
        tandrel::createPrivateDirectories(file.parent_path());
        ::chmod(file.parent_path().c_str(), S_IRWXU);
        return openFile(file);
    } catch (const StoreError& error) {
        printDiagnostic(QStringLiteral("SwiftData persistent store failed: ") + QString::fromUtf8(error.what()));
    }
    return openInMemory();
}

int Store::schemaVersion() {
    return latestSchemaVersion();
}

template <typename Action>
bool Store::write(Action action) {
    try {
        SqliteTransaction transaction(m_database);
        action();
        transaction.commit();
        m_lastError.clear();
        return true;
    } catch (const StoreError& error) {
        m_lastError = error.what();
        return false;
    }
}

template <typename Action>
auto Store::read(Action action) -> decltype(action()) {
    try {
        return action();
    } catch (const StoreError& error) {
        m_lastError = error.what();
        return {};
    }
}

// A record gets its identity only once the row is committed: one whose
// commit failed (a full disk) must be inserted again, not updated.
bool Store::insert(CDSession& session) {
    RecordId id = 0;
    const bool inserted = write([this, &session, &id] {
        bindSession(m_statements->insertSession.reset(), session);
        m_statements->insertSession.run();
        id = m_database.lastInsertRowId();
        writeSnippets(id, session);
    });
    if (inserted)
        session.persistentId = id;
    return inserted;
}

bool Store::insert(CDApprovalRequest& request) {
    RecordId id = 0;
    const bool inserted = write([this, &request, &id] {
        bindRequest(m_statements->insertRequest.reset(), request);
        m_statements->insertRequest.run();
        id = m_database.lastInsertRowId();
    });
    if (inserted)
        request.persistentId = id;
    return inserted;
}

namespace {

// An update or delete must find its row: a record that was never inserted or
// was removed since is reported, not silently dropped.
void requireOneChange(const SqliteDatabase& database) {
    if (database.changes() != 1)
        throw StoreError("the record is not in the store");
}

RecordId requireIdentity(const std::optional<RecordId>& id) {
    if (!id)
        throw StoreError("the record was never inserted");
    return *id;
}

} // namespace

bool Store::save(const CDSession& session) {
    return write([this, &session] {
        const RecordId id = requireIdentity(session.persistentId);
        auto& update = m_statements->updateSession.reset();
        bindSession(update, session);
        update.bind(9, id).run();
        requireOneChange(m_database);
        writeSnippets(id, session);
    });
}

// A session read without its snippets says nothing about them: the stored
// ones stay. One that carries them replaces the stored ones, or removes them
// when it has none.
void Store::writeSnippets(RecordId id, const CDSession& session) {
    if (!session.snippetsLoaded)
        return;
    if (session.transcriptSnippetsData) {
        m_statements->replaceSnippets.reset().bind(1, id).bindBlob(2, session.transcriptSnippetsData).run();
    } else {
        m_statements->deleteSnippets.reset().bind(1, id).run();
    }
}

bool Store::save(const CDApprovalRequest& request) {
    return write([this, &request] {
        auto& update = m_statements->updateRequest.reset();
        bindRequest(update, request);
        update.bind(16, requireIdentity(request.persistentId)).run();
        requireOneChange(m_database);
    });
}

bool Store::remove(const CDSession& session) {
    return write([this, &session] {
        m_statements->deleteSession.reset().bind(1, requireIdentity(session.persistentId)).run();
        requireOneChange(m_database);
    });
}

bool Store::remove(const CDApprovalRequest& request) {
    return write([this, &request] {
        m_statements->deleteRequest.reset().bind(1, requireIdentity(request.persistentId)).run();
        requireOneChange(m_database);
    });
}

std::vector<CDApprovalRequest> Store::fetchPendingRequests() {
    return read([this] { return allRequests(m_statements->pendingRequests.reset()); });
}

std::vector<CDApprovalRequest> Store::fetchPendingRequests(tandrel::Timestamp createdBefore) {
    return read([this, createdBefore] {
        return allRequests(m_statements->pendingRequestsBefore.reset().bind(1, seconds(createdBefore)));
    });
}

std::optional<CDApprovalRequest> Store::fetchRequest(const tandrel::Uuid& requestId) {
    return read([this, &requestId] {
        return firstRequest(m_statements->requestById.reset().bind(1, std::string_view(requestId.toString())));
    });
}

std::optional<CDSession> Store::fetchSession(std::string_view sessionId) {
    return read([this, sessionId] { return firstSession(m_statements->sessionById.reset().bind(1, sessionId)); });
}

// One pass over the table and a sort here is cheaper than following the
// activity index to every row. The snippets are left out: the list does not
// show them, and they would be most of the bytes read.
std::vector<CDSession> Store::fetchSessions() {
    auto sessions = read([this] { return allSessionsWithoutSnippets(m_statements->everySession.reset()); });
    std::sort(sessions.begin(), sessions.end(), [](const CDSession& a, const CDSession& b) {
        return std::tie(b.lastActivityAt, b.persistentId) < std::tie(a.lastActivityAt, a.persistentId);
    });
    return sessions;
}

std::vector<CDApprovalRequest> Store::requests(const CDSession& session) {
    if (!session.persistentId)
        return {};
    return read([this, &session] {
        return allRequests(m_statements->requestsOfSession.reset().bind(1, *session.persistentId));
    });
}

std::vector<CDApprovalRequest> Store::openRequests(const CDSession& session) {
    if (!session.persistentId)
        return {};
    return read([this, &session] {
        return allRequests(m_statements->openRequestsOfSession.reset().bind(1, *session.persistentId));
    });
}

std::optional<CDSession> Store::session(const CDApprovalRequest& request) {
    if (!request.session)
        return std::nullopt;
    return read([this, &request] {
        return firstSession(m_statements->sessionByPersistentId.reset().bind(1, *request.session));
    });
}

} // namespace quillnest
