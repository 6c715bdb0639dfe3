#include "cloud_test_support.h"
#include "core/cloud_sync_manager.h"
#include "platform/postgres_cloud_database.h"
#include "postgres_test_database.h"
#include "temporary_home.h"

#include <QLocalSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace {

using cloud_testing::Captured;
using quillnest::CloudApprovalRecord;
using quillnest::CloudFields;
using quillnest::CloudRecord;
using quillnest::CloudResult;
using quillnest::CloudStatus;
using quillnest::CloudSyncManager;
using quillnest::PostgresCloudDatabase;
using quillnest::PostgresTimeLimits;
using Records = std::vector<CloudApprovalRecord>;

constexpr std::int64_t startSeconds = 1'700'000'000;

QDateTime at(std::int64_t seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

tandrel::ToolApprovalRequest request(const std::string& id) {
    tandrel::ToolApprovalRequest request;
    request.id = *tandrel::Uuid::parse(id);
    request.sessionId = "session-1";
    request.toolName = "Bash";
    request.toolInput = {{"command", "git push --force"}};
    request.riskLevel = tandrel::RiskLevel::high;
    request.createdAt = tandrel::Timestamp(std::chrono::seconds(startSeconds));
    return request;
}

std::string numberedId(int number) {
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(number, 12, 10, QLatin1Char('0')).toStdString();
}

class PostgresCloudSyncTest : public cloud_testing::PostgresTest {
protected:
    void SetUp() override {
        PostgresTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        m_manager = std::make_unique<CloudSyncManager>(std::make_unique<PostgresCloudDatabase>(url()), "werkbank",
                                                       [clock = m_clock] { return *clock; });
        m_inspector = std::make_unique<PostgresCloudDatabase>(url());
    }

    void setNow(std::int64_t seconds) { *m_clock = tandrel::Timestamp(std::chrono::seconds(seconds)); }

    CloudStatus upload(const tandrel::ToolApprovalRequest& request,
                       const std::optional<quillnest::CloudSessionDetails>& session = std::nullopt) {
        Captured<CloudStatus> status;
        m_manager->upload(request, session, status.callback());
        return status.wait();
    }

    CloudStatus markResponded(const std::string& id, bool approved, const std::optional<std::string>& reason) {
        Captured<CloudStatus> status;
        m_manager->markResponded(*tandrel::Uuid::parse(id), approved, "werkbank", reason, status.callback());
        return status.wait();
    }

    CloudStatus markExpired(const std::string& id) {
        Captured<CloudStatus> status;
        m_manager->markExpired(*tandrel::Uuid::parse(id), status.callback());
        return status.wait();
    }

    CloudResult<Records> poll(const std::vector<tandrel::Uuid>& waiting = {}) {
        Captured<CloudResult<Records>> records;
        m_manager->fetchRespondedRecords(waiting, records.callback());
        return records.wait();
    }

    // The record as the database holds it, read over a connection of its own.
    CloudRecord stored(const std::string& id) {
        QObject context;
        Captured<CloudResult<CloudRecord>> record;
        m_inspector->fetchRecord(QString::fromStdString(id), &context, record.callback());
        EXPECT_TRUE(record.wait().ok()) << record.wait().error().toStdString();
        return record.wait().ok() ? record.wait().value() : CloudRecord{};
    }

    testing_support::TemporaryHome m_home;
    std::shared_ptr<tandrel::Timestamp> m_clock =
        std::make_shared<tandrel::Timestamp>(std::chrono::seconds(startSeconds + 10));
    std::unique_ptr<CloudSyncManager> m_manager;
    std::unique_ptr<PostgresCloudDatabase> m_inspector;
};

// Another device decides with its own one-statement update; the listening
// application hears of it without polling.
TEST_F(PostgresCloudSyncTest, DecisionWrittenOverAnotherConnectionIsAnnounced) {
    const std::string id = "33333333-3333-4333-8333-333333333333";
    ASSERT_TRUE(upload(request(id)).ok());
    QObject context;
    int announcements = 0;
    m_manager->watchDecisions(&context, [&announcements] { ++announcements; });
    // Listening begins with one announcement: decisions may have been written before.
    ASSERT_TRUE(cloud_testing::processEventsUntil([&] { return announcements == 1; }));

    sql("UPDATE cloud_records SET status = 'denied', responded_by = 'phone', responded_at = now() "
        "WHERE record_name = '" +
        id + "'");

    EXPECT_TRUE(cloud_testing::processEventsUntil([&] { return announcements == 2; }));
}

TEST(PostgresRestartTest, ListeningComesBackAfterTheServerRestarts) {
    cloud_testing::PrivatePostgresServer server;
    ASSERT_TRUE(server.isRunning());
    PostgresCloudDatabase database(server.url(), {.reconnectDelay = std::chrono::milliseconds(50)});
    QObject context;
    int announcements = 0;
    database.watchDecisions(&context, [&announcements] { ++announcements; });
    ASSERT_TRUE(cloud_testing::processEventsUntil([&] { return announcements == 1; }));

    ASSERT_TRUE(server.restart());
    // The new connection announces what it may have missed while none listened.
    ASSERT_TRUE(cloud_testing::processEventsUntil([&] { return announcements == 2; }));
    ASSERT_TRUE(server.sql("INSERT INTO cloud_records (record_name, record_type, status, responded_by) "
                           "VALUES ('33333333-3333-4333-8333-333333333333', 'ApprovalRequest', 'approved', 'phone')"));

    EXPECT_TRUE(cloud_testing::processEventsUntil([&] { return announcements == 3; }));
}

TEST_F(PostgresCloudSyncTest, UploadWritesTheRequestFieldsAndOptionalOnesOnlyWhenKnown) {
    const std::string bare = "11111111-1111-4111-8111-111111111111";
    const std::string full = "22222222-2222-4222-8222-222222222222";
    tandrel::ToolApprovalRequest fullRequest = request(full);
    fullRequest.eventType = tandrel::HookEventType::elicitation;
    fullRequest.workingDirectory = "/home/me/app";
    fullRequest.lastAssistantMessage = "Fertig.";
    fullRequest.elicitationMessage = "Welcher Zweig?";
    const quillnest::CloudSessionDetails session{"laptop", "Aufräumen", std::nullopt, "[{\"role\":\"user\"}]"};

    ASSERT_TRUE(upload(request(bare)).ok());
    ASSERT_TRUE(upload(fullRequest, session).ok());

    const QString bareSummary = QString::fromStdString(request(bare).summary());
    const CloudFields bareFields{
        {QStringLiteral("requestId"), QString::fromStdString(bare)},
        {QStringLiteral("sessionId"), QStringLiteral("session-1")},
        {QStringLiteral("eventType"), QStringLiteral("PreToolUse")},
        {QStringLiteral("toolName"), QStringLiteral("Bash")},
        {QStringLiteral("summaryText"), bareSummary},
        {QStringLiteral("riskLevel"), QStringLiteral("high")},
        {QStringLiteral("status"), QStringLiteral("pending")},
        {QStringLiteral("createdAt"), at(startSeconds)},
        {QStringLiteral("deviceName"), QStringLiteral("werkbank")},
    };
    CloudFields fullFields = bareFields;
    fullFields[QStringLiteral("requestId")] = QString::fromStdString(full);
    fullFields[QStringLiteral("eventType")] = QStringLiteral("Elicitation");
    fullFields[QStringLiteral("summaryText")] = QString::fromStdString(fullRequest.summary());
    fullFields[QStringLiteral("deviceName")] = QStringLiteral("laptop");
    fullFields[QStringLiteral("workingDirectory")] = QStringLiteral("/home/me/app");
    fullFields[QStringLiteral("chatSummary")] = QStringLiteral("Aufräumen");
    fullFields[QStringLiteral("transcriptSnippetsJSON")] = QStringLiteral("[{\"role\":\"user\"}]");
    fullFields[QStringLiteral("lastAssistantMessage")] = QStringLiteral("Fertig.");
    fullFields[QStringLiteral("elicitationMessage")] = QStringLiteral("Welcher Zweig?");

    const CloudRecord bareRecord = stored(bare);
    EXPECT_EQ(bareRecord.recordType, QStringLiteral("ApprovalRequest"));
    EXPECT_TRUE(bareRecord.fields == bareFields);
    EXPECT_TRUE(bareRecord.creationDate.has_value());
    EXPECT_TRUE(stored(full).fields == fullFields);
}

TEST_F(PostgresCloudSyncTest, SecondUploadOfARequestFailsAndKeepsTheDecision) {
    const std::string id = "33333333-3333-4333-8333-333333333333";
    ASSERT_TRUE(upload(request(id)).ok());
    ASSERT_TRUE(markResponded(id, true, std::nullopt).ok());

    const CloudStatus again = upload(request(id));

    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error(), QStringLiteral("Record already exists: ") + QString::fromStdString(id));
    EXPECT_EQ(stored(id).text(QStringLiteral("status")), QStringLiteral("approved"));
}

TEST_F(PostgresCloudSyncTest, MarkRespondedWritesTheDecisionAndKeepsAnEarlierReasonWhenNoneIsGiven) {
    const std::string id = "44444444-4444-4444-8444-444444444444";
    ASSERT_TRUE(upload(request(id)).ok());

    setNow(startSeconds + 20);
    ASSERT_TRUE(markResponded(id, false, "zu riskant").ok());
    CloudRecord record = stored(id);
    EXPECT_EQ(record.text(QStringLiteral("status")), QStringLiteral("denied"));
    EXPECT_EQ(record.dateTime(QStringLiteral("respondedAt")), at(startSeconds + 20));
    EXPECT_EQ(record.text(QStringLiteral("respondedBy")), QStringLiteral("werkbank"));
    EXPECT_EQ(record.text(QStringLiteral("denyReason")), QStringLiteral("zu riskant"));

    setNow(startSeconds + 30);
    ASSERT_TRUE(markResponded(id, true, std::nullopt).ok());
    record = stored(id);
    EXPECT_EQ(record.text(QStringLiteral("status")), QStringLiteral("approved"));
    EXPECT_EQ(record.dateTime(QStringLiteral("respondedAt")), at(startSeconds + 30));
    EXPECT_EQ(record.text(QStringLiteral("denyReason")), QStringLiteral("zu riskant"));
    EXPECT_EQ(record.text(QStringLiteral("toolName")), QStringLiteral("Bash"));
}

TEST_F(PostgresCloudSyncTest, DecisionOrExpiryOfAMissingRecordFails) {
    const std::string id = "55555555-5555-4555-8555-555555555555";
    const QString expected = QStringLiteral("Record not found: ") + QString::fromStdString(id);

    const CloudStatus decision = markResponded(id, true, std::nullopt);
    const CloudStatus expiry = markExpired(id);

    ASSERT_FALSE(decision.ok());
    EXPECT_EQ(decision.error(), expected);
    ASSERT_FALSE(expiry.ok());
    EXPECT_EQ(expiry.error(), expected);
    EXPECT_TRUE(sql("SELECT 1 FROM cloud_records").empty());
}

TEST_F(PostgresCloudSyncTest, MarkExpiredChangesOnlyARecordThatIsStillPending) {
    const std::string decided = "66666666-6666-4666-8666-666666666666";
    const std::string open = "77777777-7777-4777-8777-777777777777";
    ASSERT_TRUE(upload(request(decided)).ok());
    ASSERT_TRUE(upload(request(open)).ok());
    // The other device decides while this one still holds the request as pending.
    sql("UPDATE cloud_records SET status = 'approved', responded_at = to_timestamp(" +
        std::to_string(startSeconds + 5) + "), responded_by = 'iPhone' WHERE record_name = '" + decided + "'");

    setNow(startSeconds + 400);
    EXPECT_TRUE(markExpired(decided).ok());
    EXPECT_TRUE(markExpired(open).ok());

    const CloudRecord kept = stored(decided);
    EXPECT_EQ(kept.text(QStringLiteral("status")), QStringLiteral("approved"));
    EXPECT_EQ(kept.dateTime(QStringLiteral("respondedAt")), at(startSeconds + 5));
    EXPECT_EQ(kept.text(QStringLiteral("respondedBy")), QStringLiteral("iPhone"));
    const CloudRecord expired = stored(open);
    EXPECT_EQ(expired.text(QStringLiteral("status")), QStringLiteral("expired"));
    EXPECT_EQ(expired.dateTime(QStringLiteral("respondedAt")), at(startSeconds + 400));
    EXPECT_FALSE(expired.text(QStringLiteral("respondedBy")).has_value());
}

// Other devices' decisions may pile up by the hundred: the decisions of the
// requests that wait here all come back, and nothing else does.
TEST_F(PostgresCloudSyncTest, PollReturnsTheDecisionsOfTheWaitingRequestsHoweverManyOthersExist) {
    for (int number = 0; number < 300; ++number) {
        ASSERT_TRUE(upload(request(numberedId(number))).ok());
    }
    // Decisions at shuffled times, so the order of writing does not give the order of deciding.
    for (int number = 0; number < 280; ++number) {
        setNow(startSeconds + 100 + (number * 37) % 280);
        ASSERT_TRUE(markResponded(numberedId(number), number % 3 != 0, std::nullopt).ok());
    }
    std::vector<tandrel::Uuid> waiting;
    for (int number = 100; number < 300; number += 5) { // 36 decided, 4 still pending
        waiting.push_back(*tandrel::Uuid::parse(numberedId(number)));
    }
    ASSERT_TRUE(markExpired(numberedId(285)).ok());
    waiting.push_back(*tandrel::Uuid::parse(numberedId(285)));

    const CloudResult<Records> result = poll(waiting);

    ASSERT_TRUE(result.ok()) << result.error().toStdString();
    ASSERT_EQ(result.value().size(), 36U);
    for (std::size_t index = 0; index < result.value().size(); ++index) {
        const CloudApprovalRecord& record = result.value()[index];
        EXPECT_NE(std::find(waiting.begin(), waiting.end(), record.requestId), waiting.end());
        EXPECT_TRUE(record.status == "approved" || record.status == "denied") << record.status;
        if (index > 0) {
            EXPECT_LE(record.respondedAt, result.value()[index - 1].respondedAt);
        }
    }
}

TEST_F(PostgresCloudSyncTest, RowWrittenWithoutIdToolAndRiskReadsWithDefaults) {
    const std::string id = "88888888-8888-4888-8888-888888888888";
    ASSERT_TRUE(poll().ok()) << "the first call creates the table";
    sql("INSERT INTO cloud_records (record_name, record_type, status, responded_at, responded_by) VALUES ('" + id +
        "', 'ApprovalRequest', 'approved', now(), 'iPhone')");

    const CloudResult<Records> result = poll({*tandrel::Uuid::parse(id)});

    ASSERT_TRUE(result.ok()) << result.error().toStdString();
    ASSERT_EQ(result.value().size(), 1U);
    const CloudApprovalRecord& record = result.value().front();
    EXPECT_EQ(record.requestId.toString(), id);
    EXPECT_EQ(record.toolName, "Unknown");
    EXPECT_EQ(record.riskLevel, "medium");
    EXPECT_EQ(record.eventType, "PreToolUse");
    EXPECT_EQ(record.respondedBy, "iPhone");
}

TEST_F(PostgresCloudSyncTest, ConnectionClosedByTheServerIsOpenedAgain) {
    ASSERT_TRUE(poll().ok());
    terminateApplicationConnections();

    const CloudResult<Records> result = poll();

    EXPECT_TRUE(result.ok()) << result.error().toStdString();
}

TEST_F(PostgresCloudSyncTest, PollFindsTheWaitingRequestsThroughAnIndex) {
    ASSERT_TRUE(poll().ok());
    sql("SET enable_seqscan = off");
    const Rows plan = sql("EXPLAIN SELECT * FROM cloud_records WHERE record_type = 'ApprovalRequest' AND status = "
                          "ANY('{approved,denied}') AND record_name = ANY('{" +
                          numberedId(1) + "," + numberedId(2) + "}') ORDER BY responded_at DESC NULLS LAST");
    std::string text;
    for (const auto& row : plan) {
        text += row[0].value_or("") + "\n";
    }
    EXPECT_EQ(text.find("Seq Scan"), std::string::npos) << text;
}

class CloudDatabaseFailureTest : public ::testing::Test {
protected:
    testing_support::TemporaryHome m_home;
};

// A wrong URI or a server that is down: the error reaches the caller.
TEST_F(CloudDatabaseFailureTest, UnreachableOrMalformedDatabaseFailsTheCall) {
    struct Case {
        const char* name;
        QString url;
        QString errorStart;
    };
    const Case cases[] = {
        {"server down",
         QStringLiteral("postgresql://quillnest:geheim-42@/quillnest?host=") +
             QString::fromStdString(m_home.path().string()),
         QStringLiteral("Cannot reach the cloud database: ")},
        {"malformed URI", QStringLiteral("postgresql://quillnest:geheim-42@[::1/quillnest"),
         QStringLiteral("QUILLNEST_CLOUD_URL is not a valid PostgreSQL connection URI")},
        {"not a URI", QStringLiteral("geheim-42"),
         QStringLiteral("QUILLNEST_CLOUD_URL is not a valid PostgreSQL connection URI")},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        CloudSyncManager manager(std::make_unique<PostgresCloudDatabase>(testCase.url), "werkbank");
        Captured<CloudResult<Records>> poll;

        testing::internal::CaptureStdout();
        manager.fetchRespondedRecords({tandrel::Uuid::generate()}, poll.callback());
        const CloudResult<Records> result = poll.wait();
        const std::string output = testing::internal::GetCapturedStdout();

        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().startsWith(testCase.errorStart)) << result.error().toStdString();
        EXPECT_FALSE(result.error().contains(QStringLiteral("geheim-42"))) << result.error().toStdString();
        EXPECT_EQ(output, "CloudKit poll error: " + result.error().toStdString() + "\n");
    }
}

// A server that accepts the connection and never answers: the main thread
// keeps running while the call waits, and the call ends with an error.
TEST_F(CloudDatabaseFailureTest, SilentServerNeitherBlocksTheMainThreadNorHangsTheCall) {
    QTcpServer silentServer;
    ASSERT_TRUE(silentServer.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("postgresql://quillnest@127.0.0.1:%1/quillnest?connect_timeout=2")
                            .arg(silentServer.serverPort());
    CloudSyncManager manager(std::make_unique<PostgresCloudDatabase>(url), "werkbank");
    Captured<CloudStatus> upload;
    bool timerFired = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&timerFired] { timerFired = true; });

    testing::internal::CaptureStdout();
    manager.upload(request("99999999-9999-4999-8999-999999999999"), std::nullopt, upload.callback());
    timer.start(0);
    EXPECT_TRUE(cloud_testing::processEventsUntil([&timerFired] { return timerFired; }));
    EXPECT_FALSE(upload.arrived());
    EXPECT_TRUE(manager.isSyncing());
    const CloudStatus status = upload.wait();
    testing::internal::GetCapturedStdout();

    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().startsWith(QStringLiteral("Cannot reach the cloud database: ")))
        << status.error().toStdString();
    EXPECT_FALSE(manager.isSyncing());
}

// The owner may go away while a call is in flight; its completion then never runs.
TEST_F(CloudDatabaseFailureTest, ManagerDestroyedWhileACallIsInFlight) {
    QTcpServer silentServer;
    ASSERT_TRUE(silentServer.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("postgresql://quillnest@127.0.0.1:%1/quillnest?connect_timeout=2")
                            .arg(silentServer.serverPort());
    auto manager = std::make_unique<CloudSyncManager>(std::make_unique<PostgresCloudDatabase>(url), "werkbank");
    Captured<CloudResult<Records>> poll;

    manager->fetchRespondedRecords({tandrel::Uuid::generate()}, poll.callback());
    manager.reset();

    EXPECT_FALSE(cloud_testing::processEventsUntil([] { return false; }, std::chrono::milliseconds(100)));
    EXPECT_FALSE(poll.arrived());
}

// A TCP hop in front of the test server that can stop forwarding without
// closing anything, the way a network that silently drops packets looks to
// the client: its kernel still accepts what the client sends, and nothing
// ever comes back.
class StallingProxy : public QObject {
public:
    explicit StallingProxy(const QString& serverSocket)
        : m_serverSocket(serverSocket) {
        connect(&m_listener, &QTcpServer::newConnection, this, &StallingProxy::accept);
    }

    bool listen() { return m_listener.listen(QHostAddress::LocalHost); }
    quint16 port() const { return m_listener.serverPort(); }
    // Drops everything from now on, in both directions, on every connection.
    void stall() { m_stalled = true; }
    // Forwards new connections again; stalled ones stay dead.
    void resume() {
        m_stalled = false;
        m_generation++;
    }

private:
    void accept() {
        while (QTcpSocket* client = m_listener.nextPendingConnection()) {
            auto* server = new QLocalSocket(client);
            const int generation = m_generation;
            const auto forwarding = [this, generation] {
                return !m_stalled && generation == m_generation;
            };
            connect(client, &QTcpSocket::readyRead, client, [client, server, forwarding] {
                const QByteArray bytes = client->readAll();
                if (forwarding())
                    server->write(bytes);
            });
            connect(server, &QLocalSocket::readyRead, client, [client, server, forwarding] {
                const QByteArray bytes = server->readAll();
                if (forwarding())
                    client->write(bytes);
            });
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            server->connectToServer(m_serverSocket);
        }
    }

    QString m_serverSocket;
    QTcpServer m_listener;
    bool m_stalled = false;
    int m_generation = 0;
};

class SilentNetworkTest : public cloud_testing::PostgresTest {
protected:
    QString urlThrough(const StallingProxy& proxy) const {
        return QStringLiteral("postgresql://postgres@127.0.0.1:%1/postgres?connect_timeout=2&options=%2")
            .arg(proxy.port())
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("-c search_path=") + schema())));
    }

    static QString serverSocket() {
        return qEnvironmentVariable("QUILLNEST_TEST_PG_SOCKET_DIR") + QStringLiteral("/.s.PGSQL.5432");
    }
};

// Packets dropped without a reset: the stuck call ends after its time limit
// with an error, the connection is given up, and once the network is back
// the next poll and upload go through on a new connection.
TEST_F(SilentNetworkTest, AStuckCallIsAbandonedAndTheNextOneRunsOnANewConnection) {
    StallingProxy proxy(serverSocket());
    ASSERT_TRUE(proxy.listen());
    CloudSyncManager manager(std::make_unique<PostgresCloudDatabase>(
                                 urlThrough(proxy), PostgresTimeLimits{.callTimeout = std::chrono::seconds(2)}),
                             "werkbank");
    const std::string id = "77777777-7777-4777-8777-777777777777";
    const auto poll = [&manager, &id] {
        Captured<CloudResult<Records>> records;
        manager.fetchRespondedRecords({*tandrel::Uuid::parse(id)}, records.callback());
        return records.wait();
    };
    testing::internal::CaptureStdout();
    ASSERT_TRUE(poll().ok()) << "the proxy forwards";

    proxy.stall();
    const CloudResult<Records> stuck = poll();
    ASSERT_FALSE(stuck.ok());
    EXPECT_TRUE(stuck.error().contains(QStringLiteral("no answer within"))) << stuck.error().toStdString();

    proxy.resume();
    const CloudResult<Records> next = poll();
    Captured<CloudStatus> upload;
    manager.upload(request(id), std::nullopt, upload.callback());
    const bool uploaded = upload.wait().ok();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(next.ok()) << next.error().toStdString();
    EXPECT_TRUE(uploaded) << output;
    EXPECT_EQ(sql("SELECT count(*) FROM cloud_records").at(0).at(0), "1");
}

// The decisions are heard on the same connection the calls use: once a stuck
// call gave that connection up, the next one listens again, announces what
// it may have missed meanwhile, and hears the decisions written after it.
TEST_F(SilentNetworkTest, TheListenerListensAgainOnTheConnectionThatReplacesAStuckOne) {
    StallingProxy proxy(serverSocket());
    ASSERT_TRUE(proxy.listen());
    CloudSyncManager manager(
        std::make_unique<PostgresCloudDatabase>(urlThrough(proxy),
                                                PostgresTimeLimits{.callTimeout = std::chrono::seconds(2),
                                                                   .reconnectDelay = std::chrono::milliseconds(50)}),
        "werkbank");
    const std::string id = "88888888-8888-4888-8888-888888888888";
    QObject context;
    int announcements = 0;
    manager.watchDecisions(&context, [&announcements] { ++announcements; });
    ASSERT_TRUE(cloud_testing::processEventsUntil([&] { return announcements == 1; }));
    Captured<CloudStatus> upload;
    manager.upload(request(id), std::nullopt, upload.callback());
    ASSERT_TRUE(upload.wait().ok());

    testing::internal::CaptureStdout();
    proxy.stall();
    Captured<CloudResult<Records>> stuck;
    manager.fetchRespondedRecords({*tandrel::Uuid::parse(id)}, stuck.callback());
    const bool abandoned = !stuck.wait().ok();
    proxy.resume();
    const bool listensAgain = cloud_testing::processEventsUntil([&] { return announcements == 2; });
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(abandoned);
    EXPECT_TRUE(stuck.wait().error().contains(QStringLiteral("no answer within")))
        << stuck.wait().error().toStdString();
    ASSERT_TRUE(listensAgain) << "the new connection announces what it may have missed";

    sql("UPDATE cloud_records SET status = 'approved', responded_by = 'phone', responded_at = now() "
        "WHERE record_name = '" +
        id + "'");
    EXPECT_TRUE(cloud_testing::processEventsUntil([&] { return announcements == 3; }));
}

} // namespace
