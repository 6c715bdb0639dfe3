#include "new_request.h"

namespace TandrelHook {

tandrel::ToolApprovalRequest newRequest(const tandrel::HookInput& input, tandrel::HookEventType eventType,
                                        std::string toolName, tandrel::ToolInput toolInput,
                                        tandrel::RiskLevel riskLevel) {
    tandrel::ToolApprovalRequest request;
    request.id = tandrel::Uuid::generate();
    request.sessionId = input.sessionId;
    request.eventType = eventType;
    request.toolName = std::move(toolName);
    request.toolInput = std::move(toolInput);
    request.workingDirectory = input.cwd;
    request.transcriptPath = input.transcriptPath;
    request.riskLevel = riskLevel;
    request.createdAt = tandrel::currentTime();
    request.status = tandrel::ApprovalStatus::pending;
    return request;
}

} // namespace TandrelHook
