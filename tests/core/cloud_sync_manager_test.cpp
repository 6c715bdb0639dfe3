#include "cloud_test_support.h"
#include "core/cloud_sync_factory.h"
#include "core/cloud_sync_manager.h"
#include "in_memory_cloud_database.h"
#include "platform/cloud_database_factory.h"
#include "platform/unconfigured_cloud_database.h"
#include "temporary_home.h"

#include <QSignalSpy>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using cloud_testing::Captured;
using cloud_testing::InMemoryCloudDatabase;
using quillnest::CloudApprovalRecord;
using quillnest::CloudResult;
using quillnest::CloudStatus;
using quillnest::CloudSyncManager;
using Records = std::vector<CloudApprovalRecord>;

tandrel::ToolApprovalRequest bashRequest() {
    tandrel::ToolApprovalRequest request;
    request.id = *tandrel::Uuid::parse("0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9");
    request.sessionId = "session-1";
    request.toolName = "Bash";
    request.toolInput = {{"command", "ls"}};
    request.createdAt = tandrel::Timestamp(std::chrono::seconds(1'700'000'000));
    return request;
}

class CloudSyncManagerTest : public ::testing::Test {
protected:
    CloudSyncManagerTest() {
        auto database = std::make_unique<InMemoryCloudDatabase>();
        m_database = database.get();
        m_manager = std::make_unique<CloudSyncManager>(std::move(database), "werkbank");
    }

    testing_support::TemporaryHome m_home;
    InMemoryCloudDatabase* m_database = nullptr;
    std::unique_ptr<CloudSyncManager> m_manager;
};

// Two saves in flight: the first to finish must not report the manager idle.
TEST_F(CloudSyncManagerTest, IsSyncingUntilTheLastOverlappingSaveFinishes) {
    QSignalSpy changes(m_manager.get(), &CloudSyncManager::isSyncingChanged);
    m_database->holdCompletions(true);
    Captured<CloudStatus> upload;
    Captured<CloudStatus> decision;

    m_manager->upload(bashRequest(), std::nullopt, upload.callback());
    m_manager->markResponded(bashRequest().id, true, "werkbank", std::nullopt, decision.callback());
    EXPECT_TRUE(m_manager->isSyncing());

    m_database->releaseOne();
    upload.wait();
    EXPECT_TRUE(m_manager->isSyncing());

    m_database->releaseOne();
    decision.wait();
    EXPECT_FALSE(m_manager->isSyncing());
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes[0][0].toBool(), true);
    EXPECT_EQ(changes[1][0].toBool(), false);
}

TEST_F(CloudSyncManagerTest, UploadOutcomeIsPrintedWithItsPrefix) {
    Captured<CloudStatus> first;
    Captured<CloudStatus> second;

    testing::internal::CaptureStdout();
    m_manager->upload(bashRequest(), std::nullopt, first.callback());
    first.wait();
    m_database->setFailure(QStringLiteral("Netzwerk weg"));
    m_manager->upload(bashRequest(), std::nullopt, second.callback());
    second.wait();
    const std::string output = testing::internal::GetCapturedStdout();

    EXPECT_EQ(output, "CloudKit upload OK: 0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9\n"
                      "CloudKit upload FAILED: Netzwerk weg\n");
    EXPECT_FALSE(second.wait().ok());
    EXPECT_FALSE(m_manager->isSyncing());
}

TEST_F(CloudSyncManagerTest, PollFailureReachesTheCallerAndIsPrinted) {
    m_database->setFailure(QStringLiteral("Zeitüberschreitung"));
    Captured<CloudResult<Records>> poll;

    testing::internal::CaptureStdout();
    m_manager->fetchRespondedRecords({bashRequest().id}, poll.callback());
    const CloudResult<Records>& result = poll.wait();
    const std::string output = testing::internal::GetCapturedStdout();

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), QStringLiteral("Zeitüberschreitung"));
    EXPECT_EQ(output, "CloudKit poll error: Zeitüberschreitung\n");
}

TEST_F(CloudSyncManagerTest, CompletionsNeverRunBeforeTheCallReturns) {
    Captured<CloudStatus> upload;
    m_manager->upload(bashRequest(), std::nullopt, upload.callback());
    EXPECT_FALSE(upload.arrived());
    upload.wait();
}

TEST(UnconfiguredCloudTest, EveryCallFailsWithTheNotConfiguredError) {
    testing_support::TemporaryHome home;
    CloudSyncManager manager(std::make_unique<quillnest::UnconfiguredCloudDatabase>(), "werkbank");
    Captured<CloudStatus> upload;
    Captured<CloudStatus> decision;
    Captured<CloudStatus> expiry;
    Captured<CloudResult<Records>> poll;

    testing::internal::CaptureStdout();
    manager.upload(bashRequest(), std::nullopt, upload.callback());
    manager.markResponded(bashRequest().id, false, "werkbank", std::string("nein"), decision.callback());
    manager.markExpired(bashRequest().id, expiry.callback());
    manager.fetchRespondedRecords({bashRequest().id}, poll.callback());
    const QString expected = quillnest::UnconfiguredCloudDatabase::errorDescription();
    for (Captured<CloudStatus>* status : {&upload, &decision, &expiry}) {
        ASSERT_FALSE(status->wait().ok());
        EXPECT_EQ(status->wait().error(), expected);
    }
    ASSERT_FALSE(poll.wait().ok());
    EXPECT_EQ(poll.wait().error(), expected);
    const std::string output = testing::internal::GetCapturedStdout();

    EXPECT_EQ(output, "CloudKit upload FAILED: " + expected.toStdString() +
                          "\nCloudKit poll error: " + expected.toStdString() + "\n");
    EXPECT_FALSE(manager.isSyncing());
}

TEST(CloudDatabaseFactoryTest, UnsetOrBlankUrlMeansNoCloudDatabase) {
    for (const char* value : {static_cast<const char*>(nullptr), "", "   "}) {
        if (value == nullptr) {
            unsetenv("QUILLNEST_CLOUD_URL");
        } else {
            setenv("QUILLNEST_CLOUD_URL", value, 1);
        }
        QObject context;
        Captured<CloudResult<quillnest::CloudRecord>> fetch;
        quillnest::makeCloudDatabase()->fetchRecord(QStringLiteral("X"), &context, fetch.callback());
        ASSERT_FALSE(fetch.wait().ok());
        EXPECT_EQ(fetch.wait().error(), quillnest::UnconfiguredCloudDatabase::errorDescription());
    }
    unsetenv("QUILLNEST_CLOUD_URL");
}

class CloudUrlTest : public ::testing::Test {
protected:
    void TearDown() override { unsetenv("QUILLNEST_CLOUD_URL"); }
};

class RemoteApprovalOff : public CloudUrlTest, public ::testing::WithParamInterface<const char*> {};

// Without a database there is nothing to upload or poll: every call succeeds
// silently, and only the one line at start tells that remote approval is off.
TEST_P(RemoteApprovalOff, UnsetOrBlankUrlTurnsRemoteApprovalOffWithOneLine) {
    if (GetParam() == nullptr) {
        unsetenv("QUILLNEST_CLOUD_URL");
    } else {
        setenv("QUILLNEST_CLOUD_URL", GetParam(), 1);
    }
    testing::internal::CaptureStdout();
    const auto sync = quillnest::makeCloudSync("werkbank");
    Captured<CloudStatus> upload;
    Captured<CloudStatus> decision;
    Captured<CloudStatus> expiry;
    Captured<CloudResult<Records>> poll;
    for (int round = 0; round < 3; ++round) {
        sync->upload(bashRequest(), std::nullopt, upload.callback());
        sync->markResponded(bashRequest().id, true, "werkbank", std::nullopt, decision.callback());
        sync->markExpired(bashRequest().id, expiry.callback());
        sync->fetchRespondedRecords({bashRequest().id}, poll.callback());
    }

    for (Captured<CloudStatus>* status : {&upload, &decision, &expiry}) {
        EXPECT_TRUE(status->wait().ok());
    }
    ASSERT_TRUE(poll.wait().ok());
    EXPECT_TRUE(poll.wait().value().empty());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Remote approval is off: QUILLNEST_CLOUD_URL is not set\n");
}

INSTANTIATE_TEST_SUITE_P(Urls, RemoteApprovalOff, ::testing::Values(static_cast<const char*>(nullptr), "", "   "),
                         [](const auto& info) {
                             return info.param == nullptr ? std::string("Unset")
                                                          : std::string(*info.param ? "Blank" : "Empty");
                         });

// With a database configured its failures are reported as before.
TEST_F(CloudUrlTest, ConfiguredUrlKeepsReportingPollErrors) {
    setenv("QUILLNEST_CLOUD_URL", "postgresql:///postgres?host=/nonexistent/quillnest&connect_timeout=2", 1);
    testing::internal::CaptureStdout();
    const auto sync = quillnest::makeCloudSync("werkbank");
    Captured<CloudResult<Records>> poll;
    sync->fetchRespondedRecords({bashRequest().id}, poll.callback());

    EXPECT_FALSE(poll.wait().ok());
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("CloudKit poll error: ", 0), 0u);
}

} // namespace
