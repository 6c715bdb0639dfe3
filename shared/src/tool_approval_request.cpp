#include "tandrel/tool_approval_request.h"

#include "record_fields.h"
#include "tandrel/home_directory.h"
#include "tandrel/unicode_text.h"

namespace tandrel {

using namespace json_fields;

namespace {

constexpr std::size_t bashSummaryLength = 120;
constexpr const char* unknownArgument = "(unknown)";

std::string entryOrUnknown(const ToolInput& input, const std::string& key) {
    return stringEntry(input, key).value_or(unknownArgument);
}

std::string pathEntry(const ToolInput& input) {
    const auto path = stringEntry(input, "file_path");
    return path ? shortenedPath(*path) : unknownArgument;
}

} // namespace

std::string shortenedPath(const std::string& path) {
    std::string home = homeDirectory().string();
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    if (!home.empty() && path.starts_with(home))
        return std::string(1, '~').append(path, home.size());
    return path;
}

std::string ToolApprovalRequest::summary() const {
    if (toolName == "Bash")
        return truncatedWithEllipsis(entryOrUnknown(toolInput, "command"), bashSummaryLength);
    if (toolName == "Edit" || toolName == "Write" || toolName == "Read")
        return toolName + " " + pathEntry(toolInput);
    if (toolName == "Glob" || toolName == "Grep")
        return toolName + " " + entryOrUnknown(toolInput, "pattern");
    return toolName;
}

ToolApprovalRequest ToolApprovalRequest::fromJson(const nlohmann::json& json) {
    object(json);
    ToolApprovalRequest request;
    request.id = asUuid(requiredMember(json, "id"), "id");
    request.sessionId = requiredString(json, "sessionId");
    request.eventType = asEnum<HookEventType>(requiredMember(json, "eventType"), "eventType", hookEventTypeFromRaw);
    request.toolUseId = optionalString(json, "toolUseId");
    request.toolName = requiredString(json, "toolName");
    request.toolInput = toolInputFromJson(requiredMember(json, "toolInput"));
    request.workingDirectory = optionalString(json, "workingDirectory");
    request.transcriptPath = optionalString(json, "transcriptPath");
    request.riskLevel = asEnum<RiskLevel>(requiredMember(json, "riskLevel"), "riskLevel", riskLevelFromRaw);
    request.createdAt = asTimestamp(requiredMember(json, "createdAt"), "createdAt");
    request.status = asEnum<ApprovalStatus>(requiredMember(json, "status"), "status", approvalStatusFromRaw);
    request.respondedAt = optionalTimestamp(json, "respondedAt");
    request.respondedBy = optionalString(json, "respondedBy");
    request.denyReason = optionalString(json, "denyReason");
    request.lastAssistantMessage = optionalString(json, "lastAssistantMessage");
    request.elicitationMessage = optionalString(json, "elicitationMessage");
    return request;
}

nlohmann::json ToolApprovalRequest::toJson() const {
    nlohmann::json json = {
        {"id", id.toString()},
        {"sessionId", sessionId},
        {"eventType", rawValue(eventType)},
        {"toolName", toolName},
        {"toolInput", tandrel::toJson(toolInput)},
        {"riskLevel", rawValue(riskLevel)},
        {"createdAt", formatIsoTimestamp(createdAt)},
        {"status", rawValue(status)},
    };
    putOptional(json, "toolUseId", toolUseId);
    putOptional(json, "workingDirectory", workingDirectory);
    putOptional(json, "transcriptPath", transcriptPath);
    putTimestamp(json, "respondedAt", respondedAt);
    putOptional(json, "respondedBy", respondedBy);
    putOptional(json, "denyReason", denyReason);
    putOptional(json, "lastAssistantMessage", lastAssistantMessage);
    putOptional(json, "elicitationMessage", elicitationMessage);
    return json;
}

} // namespace tandrel
