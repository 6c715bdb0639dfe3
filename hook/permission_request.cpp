#include "hook_output.h"
#include "new_request.h"
#include "process_output.h"
#include "tandrel_hook.h"

#include <nlohmann/json.hpp>

namespace TandrelHook {

void handlePermissionRequest(const tandrel::HookInput& input, const tandrel::TandrelConfig& config,
                             const tandrel::FileIPC& ipc) {
    const auto toolName = input.toolName.value_or("Permission");
    // A permission the agent lacks always goes to the user: no rule approves it.
    auto request = newRequest(input, tandrel::HookEventType::permissionRequest, toolName,
                              input.toolInput.value_or(tandrel::ToolInput{}), tandrel::RiskLevel::high);
    request.toolUseId = input.toolUseId;
    const auto id = request.id.toString();
    ipc.logAudit("PERMISSION-REQUEST: " + id + " — " + toolName + ": " + request.summary());

    const auto response = waitForApproval(request, config, ipc);
    if (!response.approved) {
        const auto message = response.reason.value_or("Denied by " + response.respondedBy);
        ipc.logAudit("PERMISSION-DENIED: " + id + " by " + response.respondedBy);
        writeAnswer(PermissionRequestOutput{{"PermissionRequest", {"deny", message}}}.toJson());
    }
    ipc.logAudit("PERMISSION-GRANTED: " + id + " by " + response.respondedBy);
    writeAnswer(PermissionRequestOutput{{"PermissionRequest", {"allow", std::nullopt}}}.toJson());
}

} // namespace TandrelHook
