#include "core/cloud_approval_record.h"

#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>

namespace {

using quillnest::CloudApprovalRecord;
using quillnest::CloudRecord;

const QString recordName = QStringLiteral("6F1C2B7A-3D4E-4F50-8A9B-0C1D2E3F4A5B");
const tandrel::Timestamp now = tandrel::Timestamp(std::chrono::seconds(1'800'000'000));

QDateTime at(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

tandrel::Timestamp timestamp(qint64 seconds) {
    return tandrel::Timestamp(std::chrono::seconds(seconds));
}

CloudRecord completeRecord() {
    return CloudRecord{
        QStringLiteral("ApprovalRequest"),
        recordName,
        {
            {QStringLiteral("requestId"), recordName},
            {QStringLiteral("sessionId"), QStringLiteral("session-1")},
            {QStringLiteral("eventType"), QStringLiteral("Stop")},
            {QStringLiteral("toolName"), QStringLiteral("Bash")},
            {QStringLiteral("summaryText"), QStringLiteral("rm -rf build")},
            {QStringLiteral("riskLevel"), QStringLiteral("high")},
            {QStringLiteral("status"), QStringLiteral("denied")},
            {QStringLiteral("workingDirectory"), QStringLiteral("/home/me/app")},
            {QStringLiteral("createdAt"), at(1000)},
            {QStringLiteral("deviceName"), QStringLiteral("werkbank")},
            {QStringLiteral("chatSummary"), QStringLiteral("Aufräumen")},
            {QStringLiteral("transcriptSnippetsJSON"), QStringLiteral("[{\"role\":\"user\"}]")},
            {QStringLiteral("lastAssistantMessage"), QStringLiteral("Fertig.")},
            {QStringLiteral("elicitationMessage"), QStringLiteral("Welcher Zweig?")},
            {QStringLiteral("respondedAt"), at(2000)},
            {QStringLiteral("respondedBy"), QStringLiteral("iPhone")},
            {QStringLiteral("denyReason"), QStringLiteral("zu riskant")},
        },
        at(900),
    };
}

TEST(CloudApprovalRecordTest, CompleteRecordKeepsEveryField) {
    const CloudApprovalRecord record = *CloudApprovalRecord::fromCloudRecord(completeRecord(), now);

    EXPECT_EQ(record.requestId.toString(), recordName.toStdString());
    EXPECT_EQ(record.sessionId, "session-1");
    EXPECT_EQ(record.eventType, "Stop");
    EXPECT_EQ(record.toolName, "Bash");
    EXPECT_EQ(record.summaryText, "rm -rf build");
    EXPECT_EQ(record.riskLevel, "high");
    EXPECT_EQ(record.status, "denied");
    EXPECT_EQ(record.workingDirectory, "/home/me/app");
    EXPECT_EQ(record.createdAt, timestamp(1000));
    EXPECT_EQ(record.deviceName, "werkbank");
    EXPECT_EQ(record.chatSummary, "Aufräumen");
    EXPECT_EQ(record.transcriptSnippetsData, "[{\"role\":\"user\"}]");
    EXPECT_EQ(record.lastAssistantMessage, "Fertig.");
    EXPECT_EQ(record.elicitationMessage, "Welcher Zweig?");
    EXPECT_EQ(record.respondedAt, timestamp(2000));
    EXPECT_EQ(record.respondedBy, "iPhone");
    EXPECT_EQ(record.denyReason, "zu riskant");
}

struct TextDefault {
    const char* name;
    const char* field;
    std::function<std::string(const CloudApprovalRecord&)> member;
    std::string expected;
};

void PrintTo(const TextDefault& row, std::ostream* stream) {
    *stream << row.name;
}

class CloudApprovalRecordDefaultTest : public ::testing::TestWithParam<TextDefault> {};

// A field that is missing, or holds a time where a text belongs, takes its default.
TEST_P(CloudApprovalRecordDefaultTest, MissingOrMistypedTextTakesItsDefault) {
    CloudRecord missing = completeRecord();
    missing.fields.erase(QLatin1String(GetParam().field));
    CloudRecord mistyped = completeRecord();
    mistyped.fields[QLatin1String(GetParam().field)] = at(5);

    EXPECT_EQ(GetParam().member(*CloudApprovalRecord::fromCloudRecord(missing, now)), GetParam().expected);
    EXPECT_EQ(GetParam().member(*CloudApprovalRecord::fromCloudRecord(mistyped, now)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, CloudApprovalRecordDefaultTest,
    ::testing::Values(
        TextDefault{"toolName", "toolName", [](const CloudApprovalRecord& r) { return r.toolName; }, "Unknown"},
        TextDefault{"riskLevel", "riskLevel", [](const CloudApprovalRecord& r) { return r.riskLevel; }, "medium"},
        TextDefault{"eventType", "eventType", [](const CloudApprovalRecord& r) { return r.eventType; }, "PreToolUse"},
        TextDefault{"status", "status", [](const CloudApprovalRecord& r) { return r.status; }, "pending"},
        TextDefault{"sessionId", "sessionId", [](const CloudApprovalRecord& r) { return r.sessionId; }, ""},
        TextDefault{"summaryText", "summaryText", [](const CloudApprovalRecord& r) { return r.summaryText; }, ""},
        TextDefault{"requestIdFromRecordName", "requestId",
                    [](const CloudApprovalRecord& r) { return r.requestId.toString(); }, recordName.toStdString()}),
    [](const ::testing::TestParamInfo<TextDefault>& info) { return std::string(info.param.name); });

TEST(CloudApprovalRecordTest, LowerCaseRecordNameReadsAsTheSameId) {
    CloudRecord record = completeRecord();
    record.fields.erase(QStringLiteral("requestId"));
    record.recordName = recordName.toLower();

    EXPECT_EQ(CloudApprovalRecord::fromCloudRecord(record, now)->requestId.toString(), recordName.toStdString());
}

TEST(CloudApprovalRecordTest, UnparsableIdIsNoRecord) {
    CloudRecord record = completeRecord();
    record.fields[QStringLiteral("requestId")] = QStringLiteral("not-a-uuid");
    EXPECT_FALSE(CloudApprovalRecord::fromCloudRecord(record, now));
}

TEST(CloudApprovalRecordTest, CreationTimeFallsBackToTheRecordsThenToNow) {
    CloudRecord record = completeRecord();
    record.fields[QStringLiteral("createdAt")] = QStringLiteral("2026-01-01T00:00:00Z");
    EXPECT_EQ(CloudApprovalRecord::fromCloudRecord(record, now)->createdAt, timestamp(900));

    record.creationDate.reset();
    EXPECT_EQ(CloudApprovalRecord::fromCloudRecord(record, now)->createdAt, now);
}

TEST(CloudApprovalRecordTest, MissingOptionalFieldsStayAbsent) {
    const CloudRecord record{QStringLiteral("ApprovalRequest"), recordName, {}, at(900)};

    const CloudApprovalRecord result = *CloudApprovalRecord::fromCloudRecord(record, now);

    EXPECT_FALSE(result.deviceName || result.chatSummary || result.workingDirectory || result.transcriptSnippetsData ||
                 result.lastAssistantMessage || result.elicitationMessage || result.respondedAt || result.respondedBy ||
                 result.denyReason);
}

} // namespace

namespace {

TEST(RemoteDecisionChangeTest, DenialIsOneUpdateOfThePendingRecordWithTheDecisionFields) {
    const quillnest::RemoteDecision decision{recordName, false, QStringLiteral("iPhone"), QStringLiteral("nicht jetzt"),
                                             at(1'800'000'060)};

    const quillnest::CloudRecordChange change = decision.change();

    EXPECT_EQ(change.kind, quillnest::CloudRecordChange::Kind::update);
    EXPECT_EQ(change.recordType, QStringLiteral("ApprovalRequest"));
    EXPECT_EQ(change.recordName, recordName);
    EXPECT_EQ(change.fields, quillnest::decisionFields(false, at(1'800'000'060), QStringLiteral("iPhone"),
                                                       QStringLiteral("nicht jetzt")));
    EXPECT_EQ(change.fields.at(QStringLiteral("status")), quillnest::CloudValue(QStringLiteral("denied")));
    ASSERT_TRUE(change.onlyWhile.has_value());
    EXPECT_EQ(*change.onlyWhile, std::pair(QStringLiteral("status"), QStringLiteral("pending")));
}

TEST(RemoteDecisionChangeTest, ApprovalCarriesNoDenyReason) {
    const quillnest::RemoteDecision decision{recordName, true, QStringLiteral("iPhone"), std::nullopt,
                                             at(1'800'000'060)};

    const quillnest::CloudRecordChange change = decision.change();

    EXPECT_EQ(change.fields.at(QStringLiteral("status")), quillnest::CloudValue(QStringLiteral("approved")));
    EXPECT_FALSE(change.fields.contains(QStringLiteral("denyReason")));
}

} // namespace
