#pragma once

#include "tandrel/hook_input.h"
#include "tandrel/tool_approval_request.h"

namespace TandrelHook {

// A fresh pending request for the event: new id, created now, with the
// session, working directory and transcript of the input.
tandrel::ToolApprovalRequest newRequest(const tandrel::HookInput& input, tandrel::HookEventType eventType,
                                        std::string toolName, tandrel::ToolInput toolInput,
                                        tandrel::RiskLevel riskLevel);

} // namespace TandrelHook
