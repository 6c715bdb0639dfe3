#include "core/store.h"
#include "temporary_home.h"
#include "unwritable_path.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using quillnest::CDApprovalRequest;
using quillnest::CDSession;
using quillnest::Store;
using tandrel::Timestamp;

namespace {

Timestamp at(std::int64_t unixSeconds) {
    return Timestamp{std::chrono::seconds{unixSeconds}};
}

CDSession makeSession(const std::string& sessionId, Timestamp lastActivity = at(1'800'000'000)) {
    CDSession session;
    session.sessionId = sessionId;
    session.deviceName = "host";
    session.lastActivityAt = lastActivity;
    return session;
}

CDApprovalRequest makeRequest(const CDSession& session, Timestamp createdAt, const std::string& status = "pending") {
    CDApprovalRequest request;
    request.session = session.persistentId;
    request.toolName = "Bash";
    request.createdAt = createdAt;
    request.status = status;
    return request;
}

std::vector<std::string> sessionIds(const std::vector<CDSession>& sessions) {
    std::vector<std::string> ids;
    for (const auto& session : sessions)
        ids.push_back(session.sessionId);
    return ids;
}

std::vector<tandrel::Uuid> requestIds(const std::vector<CDApprovalRequest>& requests) {
    std::vector<tandrel::Uuid> ids;
    for (const auto& request : requests)
        ids.push_back(request.requestId);
    return ids;
}

// The first column of the first row as text, read through a connection of its own.
std::string queryValue(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* database = nullptr;
    sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr);
    std::string value;
    if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return value;
}

std::string pragma(const std::filesystem::path& file, const char* name) {
    return queryValue(file, std::string("PRAGMA ") + name);
}

std::string storedSnippetRows(const std::filesystem::path& file) {
    return queryValue(file, "SELECT count(*) FROM session_transcript_snippets");
}

void execute(const std::filesystem::path& file, const char* sql) {
    sqlite3* database = nullptr;
    sqlite3_open(file.c_str(), &database);
    char* message = nullptr;
    const int result = sqlite3_exec(database, sql, nullptr, nullptr, &message);
    EXPECT_EQ(result, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(database);
}

class StoreTest : public testing::Test {
protected:
    void SetUp() override { store = Store::openFile(file); }

    CDSession inserted(CDSession session) {
        EXPECT_TRUE(store->insert(session)) << store->lastError();
        return session;
    }

    CDApprovalRequest inserted(CDApprovalRequest request) {
        EXPECT_TRUE(store->insert(request)) << store->lastError();
        return request;
    }

    testing_support::TemporaryHome home;
    std::filesystem::path file = home.path() / "history.sqlite";
    std::unique_ptr<Store> store;
};

TEST_F(StoreTest, NewRecordsHaveTheirDefaults) {
    const auto before = tandrel::currentTime();
    const CDSession session;
    const CDApprovalRequest request;
    EXPECT_EQ(session.sessionId, "");
    EXPECT_EQ(session.deviceName, "");
    EXPECT_FALSE(session.clientInfo || session.chatSummary || session.workingDirectory || session.transcriptPath ||
                 session.transcriptSnippetsData);
    EXPECT_GE(session.createdAt, before);
    EXPECT_GE(session.lastActivityAt, before);
    EXPECT_EQ(request.eventType, "PreToolUse");
    EXPECT_EQ(request.riskLevel, "medium");
    EXPECT_EQ(request.status, "pending");
    EXPECT_EQ(request.toolInputJSON, "");
    EXPECT_NE(request.requestId, CDApprovalRequest().requestId);
    EXPECT_FALSE(request.session || request.respondedAt || request.respondedBy || request.denyReason ||
                 request.cloudRecordId || request.lastAssistantMessage || request.elicitationMessage ||
                 request.persistentId);
}

TEST_F(StoreTest, EveryAttributeRoundTrips) {
    auto session = makeSession("abc");
    session.clientInfo = "client";
    session.chatSummary = "Fix the build";
    session.workingDirectory = "/Users/a/shop";
    session.transcriptPath = "/Users/a/.claude/projects/-Users-a-shop/abc.jsonl";
    session.createdAt = at(1'700'000'000);
    session.setTranscriptSnippets({{"user", "hi", std::nullopt}});
    session = inserted(session);
    ASSERT_TRUE(session.persistentId);

    auto request = makeRequest(session, at(1'700'000'100), "denied");
    request.eventType = "PermissionRequest";
    request.toolInputJSON = std::string("{\"a\":\"\0\xff\"}", 10);
    request.summaryText = "rm -rf build";
    request.riskLevel = "critical";
    request.respondedAt = at(1'700'000'200);
    request.respondedBy = "phone";
    request.denyReason = "nein";
    request.cloudRecordId = "record";
    request.lastAssistantMessage = "Fertig.\nSoll ich weitermachen?";
    request.elicitationMessage = "Welche Farbe?";
    request = inserted(request);

    EXPECT_EQ(store->fetchSession("abc"), session);
    EXPECT_EQ(store->fetchRequest(request.requestId), request);

    // And the absent optionals stay absent.
    auto bare = inserted(makeRequest(session, at(1'700'000'300)));
    bare.session.reset();
    ASSERT_TRUE(store->save(bare));
    EXPECT_EQ(store->fetchRequest(bare.requestId), bare);
}

TEST_F(StoreTest, PendingListHasOnlyPendingRequestsNewestFirst) {
    const auto session = inserted(makeSession("s"));
    const auto older = inserted(makeRequest(session, at(100)));
    inserted(makeRequest(session, at(300), "approved"));
    const auto newer = inserted(makeRequest(session, at(200)));
    inserted(makeRequest(session, at(400), "expired"));
    inserted(makeRequest(session, at(500), "Pending")); // raw texts compare exactly

    EXPECT_EQ(requestIds(store->fetchPendingRequests()), (std::vector{newer.requestId, older.requestId}));
}

TEST_F(StoreTest, ExpiryFetchTakesPendingRequestsCreatedBeforeTheCutoff) {
    const auto session = inserted(makeSession("s"));
    const auto old = inserted(makeRequest(session, at(100)));
    inserted(makeRequest(session, at(50), "denied"));
    inserted(makeRequest(session, at(200))); // exactly at the cutoff: not earlier
    inserted(makeRequest(session, at(300)));

    EXPECT_EQ(requestIds(store->fetchPendingRequests(at(200))), std::vector{old.requestId});
}

TEST_F(StoreTest, LookupsByRequestIdAndSessionId) {
    const auto first = inserted(makeSession("first"));
    const auto second = inserted(makeSession("second"));
    const auto request = inserted(makeRequest(second, at(100)));

    EXPECT_EQ(store->fetchRequest(request.requestId)->persistentId, request.persistentId);
    EXPECT_FALSE(store->fetchRequest(tandrel::Uuid::generate()));
    EXPECT_EQ(store->fetchSession("first")->persistentId, first.persistentId);
    EXPECT_FALSE(store->fetchSession("First"));
    EXPECT_EQ(store->session(request)->sessionId, "second");
}

TEST_F(StoreTest, SessionListIsMostRecentlyActiveFirst) {
    inserted(makeSession("middle", at(200)));
    auto oldest = inserted(makeSession("oldest", at(100)));
    inserted(makeSession("newest", at(300)));
    EXPECT_EQ(sessionIds(store->fetchSessions()), (std::vector<std::string>{"newest", "middle", "oldest"}));

    oldest.lastActivityAt = at(400);
    ASSERT_TRUE(store->save(oldest));
    EXPECT_EQ(sessionIds(store->fetchSessions()), (std::vector<std::string>{"oldest", "newest", "middle"}));
}

TEST_F(StoreTest, RemovingASessionRemovesItsRequestsAndNothingElse) {
    auto doomed = makeSession("doomed");
    doomed.setTranscriptSnippets({{"user", "weg", std::nullopt}});
    doomed = inserted(doomed);
    auto kept = makeSession("kept");
    kept.setTranscriptSnippets({{"user", "bleibt", std::nullopt}});
    kept = inserted(kept);
    const auto first = inserted(makeRequest(doomed, at(100)));
    const auto second = inserted(makeRequest(doomed, at(200), "approved"));
    const auto other = inserted(makeRequest(kept, at(300)));

    ASSERT_TRUE(store->remove(doomed));
    EXPECT_FALSE(store->fetchRequest(first.requestId));
    EXPECT_FALSE(store->fetchRequest(second.requestId));
    EXPECT_TRUE(store->fetchRequest(other.requestId));
    EXPECT_EQ(sessionIds(store->fetchSessions()), std::vector<std::string>{"kept"});
    EXPECT_EQ(pragma(file, "foreign_key_check"), "");
    EXPECT_EQ(storedSnippetRows(file), "1");

    ASSERT_TRUE(store->remove(other));
    EXPECT_EQ(store->fetchSession("kept"), kept);
    EXPECT_FALSE(store->remove(other)) << "a record that is gone is reported";
}

TEST_F(StoreTest, RelationshipOrderAndOpenRequests) {
    const auto session = inserted(makeSession("s"));
    const auto a = inserted(makeRequest(session, at(300)));
    const auto b = inserted(makeRequest(session, at(100), "approved"));
    const auto c = inserted(makeRequest(session, at(200)));
    inserted(makeRequest(inserted(makeSession("other")), at(50)));

    EXPECT_EQ(requestIds(store->requests(session)), (std::vector{a.requestId, b.requestId, c.requestId}));
    EXPECT_EQ(requestIds(store->openRequests(session)), (std::vector{a.requestId, c.requestId}));
    EXPECT_TRUE(store->openRequests(CDSession{}).empty());
}

TEST_F(StoreTest, ChangesAreSavedAndUnknownRecordsAreReported) {
    const auto session = inserted(makeSession("s"));
    auto request = inserted(makeRequest(session, at(100)));
    request.status = "approved";
    request.respondedAt = at(150);
    request.respondedBy = "host";
    ASSERT_TRUE(store->save(request));
    EXPECT_EQ(store->fetchRequest(request.requestId), request);
    EXPECT_TRUE(store->fetchPendingRequests().empty());

    EXPECT_FALSE(store->save(CDApprovalRequest{}));
    EXPECT_FALSE(store->lastError().empty());
    auto orphan = makeRequest(session, at(1));
    orphan.session = 9999;
    EXPECT_FALSE(store->insert(orphan)) << "a request cannot point to a missing session";
}

// A full disk fails the commit: the record must not come out with an
// identity the file does not hold, or the next attempt would update nothing.
TEST_F(StoreTest, ARecordWhoseInsertFailedIsInsertedOnTheNextAttempt) {
    auto session = inserted(makeSession("s"));
    auto request = makeRequest(session, at(100));
    {
        testing_support::UnwritablePath fullFile(file);
        testing_support::UnwritablePath fullLog(file.string() + "-wal");
        if (!fullFile.refusesOpenDescriptors() || !fullLog.refusesOpenDescriptors())
            GTEST_SKIP() << "cannot refuse writes to an open file here";
        EXPECT_FALSE(store->insert(request));
        EXPECT_FALSE(request.persistentId);
    }
    EXPECT_TRUE(store->insert(request)) << store->lastError();
    EXPECT_EQ(requestIds(store->fetchPendingRequests()), std::vector{request.requestId});
}

TEST_F(StoreTest, HistorySurvivesReopeningTheFile) {
    auto session = inserted(makeSession("kept"));
    session.setTranscriptSnippets({{"assistant", "Fertig.", at(1'000'000'000)}});
    ASSERT_TRUE(store->save(session));
    const auto request = inserted(makeRequest(session, at(100)));
    store.reset();

    store = Store::openFile(file);
    EXPECT_FALSE(store->isInMemory());
    EXPECT_EQ(store->fetchSession("kept"), session);
    EXPECT_EQ(store->fetchRequest(request.requestId), request);
    EXPECT_EQ(pragma(file, "journal_mode"), "wal");
    EXPECT_EQ(pragma(file, "user_version"), std::to_string(Store::schemaVersion()));
}

TEST_F(StoreTest, SessionListLeavesSnippetsOutAndSavingItKeepsThem) {
    auto session = makeSession("s", at(100));
    session.setTranscriptSnippets({{"user", "Baue das Projekt", std::nullopt}});
    session = inserted(session);
    const auto request = inserted(makeRequest(session, at(100)));

    auto listed = store->fetchSessions().at(0);
    EXPECT_FALSE(listed.snippetsLoaded);
    EXPECT_FALSE(listed.transcriptSnippetsData);
    EXPECT_NE(listed, session);
    listed.lastActivityAt = at(200);
    ASSERT_TRUE(store->save(listed)) << store->lastError();

    auto expected = session;
    expected.lastActivityAt = at(200);
    EXPECT_EQ(store->fetchSession("s"), expected);
    EXPECT_EQ(store->session(request), expected);

    listed.setTranscriptSnippets({{"assistant", "Fertig.", std::nullopt}});
    ASSERT_TRUE(store->save(listed));
    EXPECT_EQ(store->session(request), listed) << "snippets set on a listed session are written";
}

TEST_F(StoreTest, SavingALoadedSessionWithoutSnippetsRemovesTheStoredOnes) {
    auto session = makeSession("s");
    session.setTranscriptSnippets({{"user", "alt", std::nullopt}});
    session = inserted(session);

    session.transcriptSnippetsData.reset();
    ASSERT_TRUE(store->save(session));
    EXPECT_EQ(store->fetchSession("s"), session);
    EXPECT_EQ(storedSnippetRows(file), "0");
}

// The history as the first released schema wrote it.
constexpr const char* firstSchema = R"sql(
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
    INSERT INTO sessions (id, session_id, device_name, created_at, last_activity_at, transcript_snippets_data)
        VALUES (7, 'with', 'host', 100, 200, '[{"role":"user","content":"hallo","timestamp":null}]'),
               (8, 'without', 'host', 100, 300, NULL);
    INSERT INTO approval_requests (request_id, session, created_at)
        VALUES ('6F9619FF-8B86-D011-B42D-00C04FC964FF', 7, 150);
    PRAGMA user_version = 1;
)sql";

TEST_F(StoreTest, AFileOfTheFirstSchemaKeepsItsSnippets) {
    store.reset();
    std::filesystem::remove(file);
    execute(file, firstSchema);

    store = Store::openFile(file);
    const auto with = store->fetchSession("with");
    ASSERT_TRUE(with);
    EXPECT_EQ(with->persistentId, 7);
    EXPECT_EQ(with->transcriptSnippets(), (std::vector<quillnest::TranscriptMessage>{{"user", "hallo", std::nullopt}}));
    EXPECT_FALSE(store->fetchSession("without")->transcriptSnippetsData);
    EXPECT_EQ(store->requests(*with).size(), 1u);
    EXPECT_EQ(sessionIds(store->fetchSessions()), (std::vector<std::string>{"without", "with"}));

    EXPECT_EQ(pragma(file, "user_version"), std::to_string(Store::schemaVersion()));
    EXPECT_EQ(queryValue(file, "SELECT count(*) FROM pragma_table_info('sessions') "
                               "WHERE name = 'transcript_snippets_data'"),
              "0");
    EXPECT_EQ(storedSnippetRows(file), "1");
    EXPECT_EQ(pragma(file, "foreign_key_check"), "");
}

// The step that moved the snippets into a table of their own.
constexpr const char* secondSchemaStep = R"sql(
    CREATE TABLE session_transcript_snippets (
        session INTEGER PRIMARY KEY REFERENCES sessions (id) ON DELETE CASCADE,
        transcript_snippets_data BLOB NOT NULL
    );
    INSERT INTO session_transcript_snippets (session, transcript_snippets_data)
        SELECT id, transcript_snippets_data FROM sessions WHERE transcript_snippets_data IS NOT NULL;
    ALTER TABLE sessions DROP COLUMN transcript_snippets_data;
    PRAGMA user_version = 2;
)sql";

TEST_F(StoreTest, RequestsOfTheSecondSchemaGainTheStopAndElicitationTexts) {
    store.reset();
    std::filesystem::remove(file);
    execute(file, firstSchema);
    execute(file, secondSchemaStep);

    store = Store::openFile(file);
    const auto old = store->fetchRequest(*tandrel::Uuid::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->lastAssistantMessage, std::nullopt);
    EXPECT_EQ(old->elicitationMessage, std::nullopt);

    auto stop = makeRequest(*store->fetchSession("with"), at(400));
    stop.eventType = "Stop";
    stop.lastAssistantMessage = "Alles erledigt.";
    stop = inserted(stop);
    store.reset();
    store = Store::openFile(file);
    EXPECT_EQ(store->fetchRequest(stop.requestId), stop);
    EXPECT_EQ(pragma(file, "user_version"), std::to_string(Store::schemaVersion()));
}

TEST_F(StoreTest, AFileOfANewerVersionIsLeftAloneAndMemoryIsUsed) {
    store.reset();
    sqlite3* database = nullptr;
    sqlite3_open(file.c_str(), &database);
    sqlite3_exec(database, "PRAGMA journal_mode = DELETE; PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(database);
    const auto before = testing_support::readTextFile(file);

    EXPECT_THROW(Store::openFile(file), quillnest::StoreError);
    EXPECT_EQ(testing_support::readTextFile(file), before) << "the header was changed";
    testing::internal::CaptureStdout();
    const auto fallback = Store::openDefault(file);
    EXPECT_TRUE(testing::internal::GetCapturedStdout().starts_with("SwiftData persistent store failed: "));
    EXPECT_TRUE(fallback->isInMemory());
    EXPECT_EQ(pragma(file, "user_version"), "99");
}

struct UnopenableCase {
    const char* name;
    // Prepares the obstacle in the directory and returns the store's path.
    std::filesystem::path (*prepare)(const std::filesystem::path& directory);
};

class UnopenableStore : public testing::TestWithParam<UnopenableCase> {};

TEST_P(UnopenableStore, FallsBackToMemoryAndKeepsTheFile) {
    testing_support::TemporaryHome home;
    const auto file = GetParam().prepare(home.path());
    const auto before = std::filesystem::is_regular_file(file) ? testing_support::readTextFile(file) : "";

    testing::internal::CaptureStdout();
    const auto store = Store::openDefault(file);
    const auto output = testing::internal::GetCapturedStdout();

    EXPECT_TRUE(output.starts_with("SwiftData persistent store failed: ")) << output;
    ASSERT_TRUE(store->isInMemory());
    auto session = makeSession("s");
    EXPECT_TRUE(store->insert(session));
    EXPECT_EQ(sessionIds(store->fetchSessions()), std::vector<std::string>{"s"});
    if (std::filesystem::is_regular_file(file)) {
        EXPECT_EQ(testing_support::readTextFile(file), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Store, UnopenableStore,
                         testing::Values(UnopenableCase{"NotADatabase",
                                                        [](const std::filesystem::path& directory) {
                                                            testing_support::writeTextFile(directory / "history.sqlite",
                                                                                           std::string(4096, 'x'));
                                                            return directory / "history.sqlite";
                                                        }},
                                         UnopenableCase{"ADirectory",
                                                        [](const std::filesystem::path& directory) {
                                                            std::filesystem::create_directories(directory /
                                                                                                "history.sqlite");
                                                            return directory / "history.sqlite";
                                                        }},
                                         UnopenableCase{"ParentIsAFile",
                                                        [](const std::filesystem::path& directory) {
                                                            testing_support::writeTextFile(directory / "blocker", "x");
                                                            return directory / "blocker" / "history.sqlite";
                                                        }}),
                         [](const auto& info) { return std::string(info.param.name); });

mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(StorePrivacy, HistoryAndItsDirectoryAreForThisUserAloneNewOrExisting) {
    testing_support::TemporaryHome home;
    const auto directory = home.path() / "data" / "Quillnest";
    const auto file = directory / "history.sqlite";
    const mode_t previous = ::umask(022);
    std::unique_ptr<Store> store = Store::openDefault(file);
    auto session = makeSession("s");
    ASSERT_TRUE(store->insert(session));
    EXPECT_EQ(modeOf(directory), 0700u);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(file.string() + "-wal"), 0600u);
    store.reset();

    ::chmod(directory.c_str(), 0755);
    ::chmod(file.c_str(), 0644);
    store = Store::openDefault(file);
    ::umask(previous);
    EXPECT_FALSE(store->isInMemory());
    EXPECT_EQ(modeOf(directory), 0700u);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(file.string() + "-wal"), 0600u);
    EXPECT_EQ(modeOf(home.path() / "data"), 0700u) << "created for the history, so private too";
}

TEST(StoreReadOnly, AFileThatCannotBeWrittenIsRefusedAndMemoryIsUsed) {
    testing_support::TemporaryHome home;
    const auto file = home.path() / "history.sqlite";
    Store::openFile(file).reset();
    testing_support::UnwritablePath readOnly(file);
    if (!readOnly.active())
        GTEST_SKIP() << "cannot make the file read-only here";

    testing::internal::CaptureStdout();
    const auto store = Store::openDefault(file);
    const auto output = testing::internal::GetCapturedStdout();

    EXPECT_TRUE(output.starts_with("SwiftData persistent store failed: ")) << output;
    EXPECT_NE(output.find("read-only"), std::string::npos) << output;
    EXPECT_TRUE(store->isInMemory());
}

TEST(StoreLocation, LivesInTheApplicationDataDirectory) {
    testing_support::TemporaryHome home;
    const auto location = Store::defaultLocation();
    EXPECT_EQ(location.filename(), "history.sqlite");
    EXPECT_TRUE(location.string().starts_with((home.path() / ".local/share").string())) << location;
}

} // namespace
