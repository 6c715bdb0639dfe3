#include "core/cloud_approval_record.h"

#include "core/cloud_sync_manager.h"
#include "core/qt_convert.h"

namespace quillnest {

namespace {

std::optional<std::string> textOf(const CloudRecord& record, const char* field) {
    const std::optional<QString> text = record.text(QLatin1String(field));
    if (!text) {
        return std::nullopt;
    }
    return text->toStdString();
}

std::string textOr(const CloudRecord& record, const char* field, const char* fallback) {
    return textOf(record, field).value_or(fallback);
}

std::optional<tandrel::Timestamp> timestampOf(const CloudRecord& record, const char* field) {
    const std::optional<QDateTime> time = record.dateTime(QLatin1String(field));
    if (!time || !time->isValid()) {
        return std::nullopt;
    }
    return toTimestamp(*time);
}

std::optional<tandrel::Uuid> requestIdOf(const CloudRecord& record) {
    return tandrel::Uuid::parse(textOf(record, "requestId").value_or(record.recordName.toStdString()));
}

tandrel::Timestamp createdAtOf(const CloudRecord& record, tandrel::Timestamp now) {
    if (const std::optional<tandrel::Timestamp> createdAt = timestampOf(record, "createdAt")) {
        return *createdAt;
    }
    if (record.creationDate && record.creationDate->isValid()) {
        return toTimestamp(*record.creationDate);
    }
    return now;
}

} // namespace

std::optional<CloudApprovalRecord> CloudApprovalRecord::fromCloudRecord(const CloudRecord& record,
                                                                        tandrel::Timestamp now) {
    const auto requestId = requestIdOf(record);
    if (!requestId)
        return std::nullopt;
    CloudApprovalRecord result;
    result.requestId = *requestId;
    result.sessionId = textOr(record, "sessionId", "");
    result.eventType = textOr(record, "eventType", "PreToolUse");
    result.toolName = textOr(record, "toolName", "Unknown");
    result.summaryText = textOr(record, "summaryText", "");
    result.riskLevel = textOr(record, "riskLevel", "medium");
    result.status = textOr(record, "status", "pending");
    result.deviceName = textOf(record, "deviceName");
    result.chatSummary = textOf(record, "chatSummary");
    result.workingDirectory = textOf(record, "workingDirectory");
    result.transcriptSnippetsData = textOf(record, "transcriptSnippetsJSON");
    result.lastAssistantMessage = textOf(record, "lastAssistantMessage");
    result.elicitationMessage = textOf(record, "elicitationMessage");
    result.createdAt = createdAtOf(record, now);
    result.respondedAt = timestampOf(record, "respondedAt");
    result.respondedBy = textOf(record, "respondedBy");
    result.denyReason = textOf(record, "denyReason");
    return result;
}

QString statusField(tandrel::ApprovalStatus status) {
    return toQString(tandrel::rawValue(status));
}

CloudFields decisionFields(bool approved, const QDateTime& respondedAt, const QString& respondedBy,
                           const std::optional<QString>& denyReason) {
    const auto status = approved ? tandrel::ApprovalStatus::approved : tandrel::ApprovalStatus::denied;
    CloudFields fields{
        {QStringLiteral("status"), statusField(status)},
        {QStringLiteral("respondedAt"), respondedAt},
        {QStringLiteral("respondedBy"), respondedBy},
    };
    if (denyReason)
        fields[QStringLiteral("denyReason")] = *denyReason;
    return fields;
}

CloudRecordChange RemoteDecision::change() const {
    CloudRecordChange change;
    change.kind = CloudRecordChange::Kind::update;
    change.recordType = QLatin1String(CloudSyncManager::recordType);
    change.recordName = requestId;
    change.fields = decisionFields(approved, respondedAt, responder, denyReason);
    change.onlyWhile = std::pair{QStringLiteral("status"), statusField(tandrel::ApprovalStatus::pending)};
    return change;
}

} // namespace quillnest
