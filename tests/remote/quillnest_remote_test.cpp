#include "cloud_test_support.h"
#include "core/cloud_sync_manager.h"
#include "platform/postgres_cloud_database.h"
#include "postgres_test_database.h"
#include "temporary_home.h"

#include <gtest/gtest.h>

namespace {

using cloud_testing::Captured;
using quillnest::CloudApprovalRecord;
using quillnest::CloudResult;
using quillnest::CloudStatus;
using quillnest::CloudSyncManager;
using Records = std::vector<CloudApprovalRecord>;

using RemoteRun = cloud_testing::ProgramRun;

const std::string firstId = "A1A1A1A1-0000-4000-8000-000000000001";
const std::string secondId = "B2B2B2B2-0000-4000-8000-000000000002";

class QuillnestRemoteTest : public cloud_testing::PostgresTest {
protected:
    void SetUp() override {
        PostgresTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        m_manager =
            std::make_unique<CloudSyncManager>(std::make_unique<quillnest::PostgresCloudDatabase>(url()), "werkbank");
    }

    RemoteRun remote(const QStringList& arguments) {
        return runProgram(QStringLiteral(QUILLNEST_REMOTE_PROGRAM), arguments);
    }

    void upload(const std::string& id, const std::string& toolName) {
        tandrel::ToolApprovalRequest request;
        request.id = *tandrel::Uuid::parse(id);
        request.sessionId = "session-1";
        request.toolName = toolName;
        request.toolInput = {{"command", "make deploy"}};
        request.createdAt = tandrel::currentTime();
        Captured<CloudStatus> status;
        testing::internal::CaptureStdout();
        m_manager->upload(request, std::nullopt, status.callback());
        ASSERT_TRUE(status.wait().ok()) << status.wait().error().toStdString();
        testing::internal::GetCapturedStdout();
    }

    Records poll() {
        Captured<CloudResult<Records>> records;
        m_manager->fetchRespondedRecords({*tandrel::Uuid::parse(firstId), *tandrel::Uuid::parse(secondId)},
                                         records.callback());
        EXPECT_TRUE(records.wait().ok()) << records.wait().error().toStdString();
        return records.wait().ok() ? records.wait().value() : Records{};
    }

    testing_support::TemporaryHome m_home;
    std::unique_ptr<CloudSyncManager> m_manager;
};

TEST_F(QuillnestRemoteTest, ApprovalFromTheRemoteComesBackInThePoll) {
    upload(firstId, "Bash");

    const RemoteRun run = remote({QStringLiteral("approve"), QString::fromStdString(firstId).toLower(),
                                  QStringLiteral("--by"), QStringLiteral("iPhone")});

    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output, QStringLiteral("Genehmigt: ") + QString::fromStdString(firstId) + QLatin1Char('\n'));
    const Records records = poll();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].requestId.toString(), firstId);
    EXPECT_EQ(records[0].status, "approved");
    EXPECT_EQ(records[0].respondedBy, "iPhone");
    EXPECT_TRUE(records[0].respondedAt.has_value());
    EXPECT_FALSE(records[0].denyReason.has_value());
}

TEST_F(QuillnestRemoteTest, ListShowsPendingRequestsAndDenyWritesTheReason) {
    upload(firstId, "Bash");
    upload(secondId, "Write");

    const RemoteRun before = remote({QStringLiteral("list")});
    const RemoteRun deny = remote({QStringLiteral("deny"), QString::fromStdString(secondId), QStringLiteral("--by"),
                                   QStringLiteral("iPad"), QStringLiteral("--reason"), QStringLiteral("nicht jetzt")});
    const RemoteRun after = remote({QStringLiteral("list")});

    EXPECT_EQ(before.exitCode, 0) << before.errors.toStdString();
    EXPECT_EQ(before.output.count(QLatin1Char('\n')), 2);
    EXPECT_TRUE(before.output.contains(QString::fromStdString(firstId) + QLatin1Char('\t')));
    EXPECT_TRUE(before.output.contains(QStringLiteral("\tWrite\twerkbank\t")));
    EXPECT_EQ(deny.exitCode, 0) << deny.errors.toStdString();
    EXPECT_EQ(after.output.count(QLatin1Char('\n')), 1);
    EXPECT_FALSE(after.output.contains(QString::fromStdString(secondId)));
    const Records records = poll();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].status, "denied");
    EXPECT_EQ(records[0].respondedBy, "iPad");
    EXPECT_EQ(records[0].denyReason, "nicht jetzt");
}

// A tool name from the agent may hold anything; the listing must not let it
// forge a row, a column or a terminal command.
TEST_F(QuillnestRemoteTest, ListShowsOneRequestOnOneLineWhateverItsFieldsHold) {
    upload(firstId, "Bash\n" + secondId + "\tforged\x1b[2J\\n");

    const RemoteRun run = remote({QStringLiteral("list")});

    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output.count(QLatin1Char('\n')), 1) << run.output.toStdString();
    EXPECT_EQ(run.output.count(QLatin1Char('\t')), 5) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(QChar(0x1b)));
    EXPECT_TRUE(run.output.contains(QStringLiteral("\tBash\\n") + QString::fromStdString(secondId) +
                                    QStringLiteral("\\tforged\\u001b[2J\\\\n\t")))
        << run.output.toStdString();
}

TEST_F(QuillnestRemoteTest, DecidedOrUnknownRequestIsLeftAloneWithAnError) {
    upload(firstId, "Bash");
    ASSERT_EQ(remote({QStringLiteral("deny"), QString::fromStdString(firstId), QStringLiteral("--by"),
                      QStringLiteral("iPad")})
                  .exitCode,
              0);

    const RemoteRun again = remote(
        {QStringLiteral("approve"), QString::fromStdString(firstId), QStringLiteral("--by"), QStringLiteral("iPhone")});
    const RemoteRun unknown = remote({QStringLiteral("approve"), QString::fromStdString(secondId),
                                      QStringLiteral("--by"), QStringLiteral("iPhone")});

    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.errors,
              QStringLiteral("Anfrage ist nicht mehr offen: ") + QString::fromStdString(firstId) + QLatin1Char('\n'));
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.errors.startsWith(QStringLiteral("Record not found: "))) << unknown.errors.toStdString();
    const Records records = poll();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].status, "denied");
    EXPECT_EQ(records[0].respondedBy, "iPad");
}

TEST_F(QuillnestRemoteTest, MalformedCommandLinesExitWithUsageStatus) {
    const QList<QStringList> commandLines{
        {},
        {QStringLiteral("approve")},
        {QStringLiteral("approve"), QStringLiteral("kein-uuid"), QStringLiteral("--by"), QStringLiteral("iPhone")},
        {QStringLiteral("approve"), QString::fromStdString(firstId)},
        {QStringLiteral("deny"), QString::fromStdString(firstId), QStringLiteral("--by")},
        {QStringLiteral("approve"), QString::fromStdString(firstId), QStringLiteral("--by"), QStringLiteral("x"),
         QStringLiteral("--reason"), QStringLiteral("y")},
    };
    for (const QStringList& arguments : commandLines) {
        const RemoteRun run = remote(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(run.errors.isEmpty());
    }
}

} // namespace
