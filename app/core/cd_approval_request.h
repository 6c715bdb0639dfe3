#pragma once

#include "core/record_id.h"
#include "tandrel/approval_status.h"
#include "tandrel/risk_level.h"
#include "tandrel/timestamp.h"
#include "tandrel/uuid.h"

#include <optional>
#include <string>

namespace quillnest {

// One request of the hook command and its outcome, in the history.
//
// A plain value like CDSession. Enumerations are kept as their raw texts
// ("PreToolUse", "critical", "pending", ...) and compared exactly.
struct CDApprovalRequest {
    // Absent until Store::insert gives the record its identity.
    std::optional<RecordId> persistentId;

    tandrel::Uuid requestId = tandrel::Uuid::generate();
    // The owning session's persistentId; Store::session resolves it.
    std::optional<RecordId> session;
    std::string eventType = "PreToolUse";
    std::string toolName;
    // The request's tool input map as JSON bytes.
    std::string toolInputJSON;
    std::string summaryText;
    std::string riskLevel = "medium";
    std::string status = "pending";
    tandrel::Timestamp createdAt = tandrel::currentTime();
    std::optional<tandrel::Timestamp> respondedAt;
    std::optional<std::string> respondedBy;
    std::optional<std::string> denyReason;
    std::optional<std::string> cloudRecordId;
    // What the user decides on beyond the tool call: the agent's last message
    // before a stop, the MCP server's question of an elicitation.
    std::optional<std::string> lastAssistantMessage;
    std::optional<std::string> elicitationMessage;

    // Status and risk are read and written through the shared enumerations;
    // the texts stay raw so that a value no version knows survives a save.
    bool hasStatus(tandrel::ApprovalStatus value) const { return status == tandrel::rawValue(value); }
    void setStatus(tandrel::ApprovalStatus value) { status = tandrel::rawValue(value); }
    bool hasRiskLevel(tandrel::RiskLevel level) const { return riskLevel == tandrel::rawValue(level); }

    friend bool operator==(const CDApprovalRequest&, const CDApprovalRequest&) = default;
};

} // namespace quillnest
