#pragma once

#include "tandrel/any_codable_value.h"
#include "tandrel/approval_status.h"
#include "tandrel/hook_event_type.h"
#include "tandrel/risk_level.h"
#include "tandrel/timestamp.h"
#include "tandrel/uuid.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace tandrel {

// One request for a decision; its JSON form is the pending file.
struct ToolApprovalRequest {
    Uuid id;
    std::string sessionId;
    HookEventType eventType = HookEventType::preToolUse;
    std::optional<std::string> toolUseId;
    std::string toolName;
    ToolInput toolInput;
    std::optional<std::string> workingDirectory;
    std::optional<std::string> transcriptPath;
    RiskLevel riskLevel = RiskLevel::medium;
    Timestamp createdAt{};
    ApprovalStatus status = ApprovalStatus::pending;
    std::optional<Timestamp> respondedAt;
    std::optional<std::string> respondedBy;
    std::optional<std::string> denyReason;
    std::optional<std::string> lastAssistantMessage;
    std::optional<std::string> elicitationMessage;

    // One line for audit lines and lists.
    std::string summary() const;

    // Throws DecodingError.
    static ToolApprovalRequest fromJson(const nlohmann::json& json);
    nlohmann::json toJson() const;

    friend bool operator==(const ToolApprovalRequest&, const ToolApprovalRequest&) = default;
};

// Replaces a leading home directory by "~" (a plain text prefix test).
std::string shortenedPath(const std::string& path);

} // namespace tandrel
