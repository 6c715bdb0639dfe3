#include "app_state_test_support.h"
#include "cloud_test_support.h"
#include "core/no_cloud_sync.h"
#include "hook_process.h"
#include "in_memory_cloud_database.h"
#include "platform/postgres_cloud_database.h"
#include "postgres_test_database.h"

#include <QProcess>
#include <gtest/gtest.h>

using app_state_testing::AppStateFixture;
using app_state_testing::bashRequest;
using cloud_testing::processEventsUntil;
using quillnest::AppState;
using quillnest::CloudRecord;

namespace {

using namespace std::chrono_literals;

CloudRecord decidedRecord(const tandrel::Uuid& requestId, const QString& status, std::optional<QString> respondedBy,
                          std::optional<QString> denyReason = {}) {
    CloudRecord record{QStringLiteral("ApprovalRequest"), QString::fromStdString(requestId.toString()), {}, {}};
    record.fields[QStringLiteral("requestId")] = record.recordName;
    record.fields[QStringLiteral("status")] = status;
    record.fields[QStringLiteral("respondedAt")] = QDateTime::currentDateTimeUtc();
    if (respondedBy)
        record.fields[QStringLiteral("respondedBy")] = *respondedBy;
    if (denyReason)
        record.fields[QStringLiteral("denyReason")] = *denyReason;
    return record;
}

// Decisions written into the cloud by another device, read back by the poll.
class RemoteDecisionTest : public testing::Test, public AppStateFixture {
protected:
    std::unique_ptr<AppState> start() {
        auto cloud = std::make_unique<cloud_testing::InMemoryCloudDatabase>();
        this->cloud = cloud.get();
        return std::make_unique<AppState>(dependencies(std::move(cloud)));
    }

    cloud_testing::InMemoryCloudDatabase* cloud = nullptr;
};

TEST_F(RemoteDecisionTest, RemoteDenialWritesTheResponseAndMarksTheRecord) {
    const auto request = bashRequest("make deploy", now);
    ipc.writePendingRequest(request);
    auto state = start();
    ASSERT_TRUE(processEventsUntil([&] { return state->pendingRequests().size() == 1; }));

    cloud->putRecord(
        decidedRecord(request.id, QStringLiteral("denied"), QStringLiteral("phone"), QStringLiteral("zu riskant")));
    ASSERT_TRUE(processEventsUntil([&] { return state->pendingRequests().empty(); }));

    const auto stored = store->fetchRequest(request.id);
    EXPECT_EQ(stored->status, "denied");
    EXPECT_EQ(stored->respondedBy, "phone");
    EXPECT_EQ(stored->denyReason, "zu riskant");
    const auto response = ipc.readResponse(request.id);
    ASSERT_TRUE(response);
    EXPECT_FALSE(response->approved);
    EXPECT_EQ(response->reason, "zu riskant");
    EXPECT_EQ(response->respondedBy, "phone");
    EXPECT_FALSE(std::filesystem::exists(ipc.pendingFile(request.id)));
}

// Decided records stay in the database and come back on every poll: only a
// request still pending here is answered, so nothing is rewritten every 3 s.
TEST_F(RemoteDecisionTest, RecordsOfSettledForeignOrUnnamedRequestsWriteNoResponse) {
    const auto settled = bashRequest("make deploy", now);
    const auto open = bashRequest("make test", now);
    ipc.writePendingRequest(settled);
    ipc.writePendingRequest(open);
    auto state = start();
    ASSERT_TRUE(processEventsUntil([&] { return state->pendingRequests().size() == 2; }));
    const auto local = std::find_if(state->pendingRequests().begin(), state->pendingRequests().end(),
                                    [&](const auto& record) { return record.requestId == settled.id; });
    state->approve(*local);
    ipc.removeResponse(settled.id); // the hook has read it

    cloud->putRecord(decidedRecord(settled.id, QStringLiteral("denied"), QStringLiteral("phone")));
    cloud->putRecord(decidedRecord(tandrel::Uuid::generate(), QStringLiteral("approved"), QStringLiteral("phone")));
    auto unnamed = decidedRecord(tandrel::Uuid::generate(), QStringLiteral("approved"), QStringLiteral("phone"));
    unnamed.recordName = QStringLiteral("not-a-uuid");
    unnamed.fields[QStringLiteral("requestId")] = unnamed.recordName;
    cloud->putRecord(unnamed);
    cloud->putRecord(decidedRecord(open.id, QStringLiteral("approved"), QStringLiteral("phone")));
    ASSERT_TRUE(processEventsUntil([&] { return state->pendingRequests().empty(); }));
    ASSERT_TRUE(ipc.readResponse(open.id));
    ipc.removeResponse(open.id);

    // Several more polls (every 50 ms here) see the same four records.
    EXPECT_FALSE(processEventsUntil([&] { return !std::filesystem::is_empty(ipc.responsesDirectory()); }, 400ms));
    EXPECT_EQ(store->fetchRequest(settled.id)->status, "approved");
    EXPECT_EQ(store->fetchRequest(settled.id)->respondedBy, "werkbank");
}

// Under load the database holds far more decisions than wait here: every
// request that waits gets its decision, none is crowded out.
TEST_F(RemoteDecisionTest, EveryWaitingRequestGetsItsDecisionAmongManyOthers) {
    std::vector<tandrel::Uuid> waiting;
    for (int number = 0; number < 120; ++number) {
        const auto request = bashRequest("make " + std::to_string(number), now);
        ipc.writePendingRequest(request);
        waiting.push_back(request.id);
    }
    auto state = start();
    ASSERT_TRUE(processEventsUntil([&] { return state->pendingRequests().size() == 120; }));

    for (const auto& id : waiting)
        cloud->putRecord(decidedRecord(id, QStringLiteral("approved"), QStringLiteral("phone")));
    for (int number = 0; number < 200; ++number) // decided later, on other computers
        cloud->putRecord(decidedRecord(tandrel::Uuid::generate(), QStringLiteral("denied"), QStringLiteral("tablet")));
    ASSERT_TRUE(processEventsUntil([&] { return state->pendingRequests().empty(); }));

    for (const auto& id : waiting)
        EXPECT_TRUE(ipc.readResponse(id) && ipc.readResponse(id)->approved) << id.toString();
}

TEST_F(RemoteDecisionTest, RecordWithoutResponderIsIgnored) {
    const auto ignored = bashRequest("make", now);
    const auto applied = bashRequest("make test", now);
    ipc.writePendingRequest(ignored);
    ipc.writePendingRequest(applied);
    auto state = start();
    ASSERT_TRUE(processEventsUntil([&] { return state->pendingRequests().size() == 2; }));

    cloud->putRecord(decidedRecord(ignored.id, QStringLiteral("approved"), std::nullopt));
    cloud->putRecord(decidedRecord(applied.id, QStringLiteral("approved"), QStringLiteral("phone")));
    ASSERT_TRUE(processEventsUntil([&] { return state->pendingRequests().size() == 1; }));

    EXPECT_EQ(state->pendingRequests().front().requestId, ignored.id);
    EXPECT_FALSE(ipc.readResponse(ignored.id));
    EXPECT_TRUE(std::filesystem::exists(ipc.pendingFile(ignored.id)));
}

// A decision announced while a poll is in flight may have been written after
// that poll read the records: another poll follows it.
TEST_F(RemoteDecisionTest, DecisionAnnouncedDuringAPollIsReadByTheNextOne) {
    const auto request = bashRequest("make deploy", now);
    ipc.writePendingRequest(request);
    auto cloud = std::make_unique<cloud_testing::InMemoryCloudDatabase>();
    this->cloud = cloud.get();
    auto deps = dependencies(std::move(cloud));
    deps.pollInterval = 1h;
    AppState state(std::move(deps));
    ASSERT_TRUE(processEventsUntil([&] { return state.pendingRequests().size() == 1; }));

    this->cloud->holdCompletions(true);
    this->cloud->announceDecision();
    this->cloud->putRecord(decidedRecord(request.id, QStringLiteral("approved"), QStringLiteral("phone")));
    this->cloud->announceDecision();
    this->cloud->releaseOne();
    this->cloud->holdCompletions(false);

    ASSERT_TRUE(processEventsUntil([&] { return state.pendingRequests().empty(); }));
    EXPECT_EQ(store->fetchRequest(request.id)->respondedBy, "phone");
}

// Without a cloud the loop still expires and reloads, and prints nothing.
TEST_F(RemoteDecisionTest, WithoutCloudTheLoopGoesOnQuietly) {
    const auto request = bashRequest("make deploy", now);
    ipc.writePendingRequest(request);
    auto deps = dependencies(nullptr);
    deps.cloudSync = std::make_unique<quillnest::NoCloudSync>();
    testing::internal::CaptureStdout();
    AppState state(std::move(deps));
    ASSERT_TRUE(processEventsUntil([&] { return state.pendingRequests().size() == 1; }));

    clockOffset = 400s;
    ASSERT_TRUE(processEventsUntil([&] { return state.pendingRequests().empty(); }));

    EXPECT_EQ(store->fetchRequest(request.id)->status, "expired");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(RemoteDecisionTest, SwitchesAndOverridesAreWrittenToTheConfiguration) {
    auto state = start();
    const auto configText = [&] {
        return testing_support::readTextFile(ipc.configFile());
    };

    state->setSessionOverride("abc", true);
    state->setSessionOverride("def", false);
    EXPECT_EQ(tandrel::TandrelConfig::load(ipc.configFile()).sessionOverrides,
              (std::map<std::string, bool>{{"abc", true}, {"def", false}}));
    state->setSessionOverride("abc", std::nullopt);
    EXPECT_EQ(state->sessionOverrides(), (std::map<std::string, bool>{{"def", false}}));
    EXPECT_EQ(configText().find("\"abc\""), std::string::npos);

    std::filesystem::remove(ipc.configFile());
    state->setHookEnabled(true);
    EXPECT_FALSE(std::filesystem::exists(ipc.configFile())) << "an unchanged switch writes nothing";
    state->setHookEnabled(false);
    EXPECT_TRUE(tandrel::TandrelConfig::load(ipc.configFile()).hookDisabled);
}

TEST_F(RemoteDecisionTest, ClearingHistoryKeepsSessionsWithOpenRequests) {
    auto state = start();
    const auto storedSession = [&](const std::string& id) {
        quillnest::CDSession session;
        session.sessionId = id;
        store->insert(session);
        return session;
    };
    const auto storedRequest = [&](const quillnest::CDSession& session, const std::string& status) {
        quillnest::CDApprovalRequest request;
        request.session = session.persistentId;
        request.toolName = "Bash";
        request.status = status;
        store->insert(request);
        return request;
    };
    const auto open = storedSession("open");
    const auto done = storedSession("done");
    storedRequest(open, "pending");
    storedRequest(open, "denied");
    const auto old = storedRequest(done, "approved");

    state->clearCompletedHistory();

    ASSERT_EQ(state->sessions().size(), 1u);
    EXPECT_EQ(state->sessions().front().sessionId, "open");
    EXPECT_EQ(store->requests(open).size(), 2u);
    EXPECT_FALSE(store->fetchRequest(old.requestId));
}

TEST_F(RemoteDecisionTest, TranscriptPathIsDerivedFromTheWorkingDirectory) {
    auto state = start();
    quillnest::CDSession session;
    session.sessionId = "abc";
    session.workingDirectory = "/Users/me/dev/app";
    EXPECT_EQ(state->derivedTranscriptPath(session),
              (home.path() / ".claude/projects/-Users-me-dev-app/abc.jsonl").string());
    session.workingDirectory = "/home/x/my.app_2";
    EXPECT_EQ(state->derivedTranscriptPath(session),
              (home.path() / ".claude/projects/-home-x-my-app-2/abc.jsonl").string());
    session.workingDirectory.reset();
    EXPECT_FALSE(state->derivedTranscriptPath(session));

    state->updateSessionTranscript(session);
    EXPECT_FALSE(session.transcriptPath) << "no path and no file: nothing changes";
}

TEST_F(RemoteDecisionTest, NewRequestTakesTitleAndSnippetsFromItsTranscript) {
    const auto transcript = home.path() / ".claude/projects/-work-demo/session-1.jsonl";
    std::filesystem::create_directories(transcript.parent_path());
    std::filesystem::copy_file(std::filesystem::path(QUILLNEST_TEST_DATA_DIR) / "transcripts/short-session.jsonl",
                               transcript);
    ipc.writePendingRequest(bashRequest("make", now));
    auto state = start();
    ASSERT_TRUE(processEventsUntil([&] { return state->pendingRequests().size() == 1; }));

    const auto session = store->fetchSession("session-1");
    ASSERT_TRUE(session);
    EXPECT_EQ(session->transcriptPath, transcript.string());
    EXPECT_TRUE(session->chatSummary);
    EXPECT_FALSE(session->transcriptSnippets().empty());
}

// The whole road: the real hook waits, quillnest-remote decides in PostgreSQL,
// the application applies the decision and the hook exits.
class RemoteApprovalEndToEnd : public cloud_testing::PostgresTest, public AppStateFixture {
protected:
    void SetUp() override {
        PostgresTest::SetUp();
        tandrel::TandrelConfig config;
        config.approvalTimeoutSeconds = 30;
        config.pollIntervalMs = 20;
        writeConfig(config);
    }

    std::unique_ptr<AppState> start(std::chrono::milliseconds pollInterval) {
        auto deps = dependencies(std::make_unique<quillnest::PostgresCloudDatabase>(url()));
        deps.pollInterval = pollInterval;
        return std::make_unique<AppState>(std::move(deps));
    }

    QString waitForOnePendingId(AppState& state) {
        EXPECT_TRUE(processEventsUntil([&] { return state.pendingRequests().size() == 1; }));
        return state.pendingRequests().empty()
                   ? QString()
                   : QString::fromStdString(state.pendingRequests().front().requestId.toString());
    }

    // The upload runs in the background; the remote succeeds once the record is there.
    bool approveRemotely(const QString& requestId) {
        return processEventsUntil([&] {
            QProcess remote;
            auto environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QUILLNEST_CLOUD_URL"), url());
            remote.setProcessEnvironment(environment);
            remote.start(QStringLiteral(QUILLNEST_REMOTE_PROGRAM),
                         {QStringLiteral("approve"), requestId, QStringLiteral("--by"), QStringLiteral("phone")});
            return remote.waitForFinished(30000) && remote.exitCode() == 0;
        });
    }

    static constexpr auto hookEvent =
        R"({"session_id": "s", "hook_event_name": "PreToolUse", "tool_name": "Bash", "tool_input": {"command": "make deploy"}})";
};

// The next poll is an hour away: the database's announcement brings the decision.
TEST_F(RemoteApprovalEndToEnd, DecisionOfAnotherDeviceReachesTheWaitingHookWithoutAPoll) {
    const auto state = start(std::chrono::hours(1));
    hook_testing::HookProcess hook(hookEvent, home.path());
    const QString requestId = waitForOnePendingId(*state);

    ASSERT_TRUE(approveRemotely(requestId));
    ASSERT_TRUE(processEventsUntil([&] { return state->pendingRequests().empty(); }));

    const auto result = hook.wait();
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.standardOutput.find("Approved by phone"), std::string::npos) << result.standardOutput;
}

// A decision nobody announced, as after a missed notification: the poll still applies it.
TEST_F(RemoteApprovalEndToEnd, PollAppliesADecisionThatWasNeverAnnounced) {
    const auto state = start(std::chrono::milliseconds(50));
    hook_testing::HookProcess hook(hookEvent, home.path());
    const QString requestId = waitForOnePendingId(*state);
    ASSERT_TRUE(
        processEventsUntil([&] { return sql("SELECT to_regclass('cloud_records')").front().front().has_value(); }));
    sql("DROP TRIGGER cloud_records_decided ON cloud_records");

    ASSERT_TRUE(approveRemotely(requestId));
    ASSERT_TRUE(processEventsUntil([&] { return state->pendingRequests().empty(); }));

    const auto result = hook.wait();
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.standardOutput.find("Approved by phone"), std::string::npos) << result.standardOutput;
}

} // namespace
