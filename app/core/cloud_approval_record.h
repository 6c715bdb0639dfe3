#pragma once

#include "platform/cloud_database.h"
#include "platform/cloud_record.h"
#include "tandrel/approval_status.h"
#include "tandrel/timestamp.h"
#include "tandrel/uuid.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <string>

namespace quillnest {

// The value form of one "ApprovalRequest" record read back from the cloud
// database, identified by its requestId.
struct CloudApprovalRecord {
    tandrel::Uuid requestId;
    std::string sessionId;
    std::string eventType;
    std::string toolName;
    std::string summaryText;
    std::string riskLevel;
    std::string status;
    std::optional<std::string> deviceName;
    std::optional<std::string> chatSummary;
    std::optional<std::string> workingDirectory;
    std::optional<std::string> transcriptSnippetsData;
    std::optional<std::string> lastAssistantMessage;
    std::optional<std::string> elicitationMessage;
    tandrel::Timestamp createdAt{};
    std::optional<tandrel::Timestamp> respondedAt;
    std::optional<std::string> respondedBy;
    std::optional<std::string> denyReason;

    // Missing fields, and fields of another type, take their defaults. A
    // record whose request id does not parse is none: it names no request
    // here, and a made-up id would answer nobody. now stands in for a
    // creation time the record lacks altogether.
    static std::optional<CloudApprovalRecord> fromCloudRecord(const CloudRecord& record, tandrel::Timestamp now);

    friend bool operator==(const CloudApprovalRecord&, const CloudApprovalRecord&) = default;
};

// A status as the text of a record's "status" field.
QString statusField(tandrel::ApprovalStatus status);

// The fields a decision writes into a request's record, on this computer or
// another device alike; "denyReason" only when there is one.
CloudFields decisionFields(bool approved, const QDateTime& respondedAt, const QString& respondedBy,
                           const std::optional<QString>& denyReason);

// A decision made on another device (quillnest-remote, the web page): the one
// conditional update that writes it into the request's record. It applies
// only while the record is still pending, so a decision or expiry that got
// there first is kept.
struct RemoteDecision {
    QString requestId;
    bool approved = false;
    QString responder;
    std::optional<QString> denyReason;
    QDateTime respondedAt;

    CloudRecordChange change() const;
};

} // namespace quillnest
