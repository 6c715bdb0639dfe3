#pragma once

#include "core/cd_approval_request.h"
#include "core/cd_session.h"
#include "core/sqlite_database.h"
#include "tandrel/timestamp.h"
#include "tandrel/uuid.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

// The history of sessions and requests: one SQLite database on disk, or in
// memory when the file cannot be opened.
//
// The store is the one context through which records are created, changed,
// queried and deleted, on the main thread. Records are plain values:
//
//     CDSession session{.sessionId = "abc", .deviceName = host};
//     store.insert(session);                       // gives session.persistentId
//     CDApprovalRequest request{.session = session.persistentId, ...};
//     store.insert(request);
//     request.status = "approved";
//     store.save(request);                         // writes the changed value
//
// insert, save and remove write at once (one SQLite transaction each) and
// report failure as false with lastError(); callers may ignore it, since a
// value they keep can be saved again. Fetches return copies and an empty
// result when the engine fails. The relationship between a session and its
// requests is held by CDApprovalRequest::session and answered by requests,
// openRequests and session below; removing a session removes its requests.
class Store {
public:
    // Opens or creates the file and brings its schema up to date. Throws
    // StoreError when the file cannot be used (not a database, written by a
    // newer version, not writable); the file is then left untouched.
    static std::unique_ptr<Store> openFile(const std::filesystem::path& file);
    // A store that forgets everything when it is released.
    static std::unique_ptr<Store> openInMemory();
    // The file in the application's data directory (QStandardPaths::AppDataLocation).
    static std::filesystem::path defaultLocation();
    // The container the application runs with: the default file, or after
    // printing "SwiftData persistent store failed: " and the error, a store in
    // memory. Throws StoreError only when even that fails.
    static std::unique_ptr<Store> openDefault();
    static std::unique_ptr<Store> openDefault(const std::filesystem::path& file);

    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    bool isInMemory() const { return m_inMemory; }
    // The schema version this build writes.
    static int schemaVersion();

    bool insert(CDSession& session);
    bool insert(CDApprovalRequest& request);
    // Writes the session's snippets only when it carries them (snippetsLoaded):
    // a session from fetchSessions keeps the stored ones.
    bool save(const CDSession& session);
    bool save(const CDApprovalRequest& request);
    // Removes the session, its snippets and every request that belongs to it.
    bool remove(const CDSession& session);
    bool remove(const CDApprovalRequest& request);

    // status "pending", newest createdAt first.
    std::vector<CDApprovalRequest> fetchPendingRequests();
    // status "pending" and createdAt earlier than cutoff, in no promised order.
    std::vector<CDApprovalRequest> fetchPendingRequests(tandrel::Timestamp createdBefore);
    // The request with this requestId (the first stored one, should there be more).
    std::optional<CDApprovalRequest> fetchRequest(const tandrel::Uuid& requestId);
    // The session with this agent session id (the first stored one, should there be more).
    std::optional<CDSession> fetchSession(std::string_view sessionId);
    // Every session, most recent lastActivityAt first, without its snippets
    // (snippetsLoaded false). The single-session fetches here return them.
    std::vector<CDSession> fetchSessions();

    // The session's requests in the order they were inserted.
    std::vector<CDApprovalRequest> requests(const CDSession& session);
    // Those of requests whose status is "pending".
    std::vector<CDApprovalRequest> openRequests(const CDSession& session);
    // The request's session, absent when it has none or it was removed.
    std::optional<CDSession> session(const CDApprovalRequest& request);

    const std::string& lastError() const { return m_lastError; }

private:
    struct Statements;

    Store(SqliteDatabase database, bool inMemory);
    template <typename Action>
    bool write(Action action);
    template <typename Action>
    auto read(Action action) -> decltype(action());
    void writeSnippets(RecordId id, const CDSession& session);

    SqliteDatabase m_database;
    std::unique_ptr<Statements> m_statements;
    bool m_inMemory;
    std::string m_lastError;
};

} // namespace quillnest
