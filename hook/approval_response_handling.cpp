#include "hook_output.h"
#include "process_output.h"
#include "tandrel_hook.h"

#include <nlohmann/json.hpp>

namespace TandrelHook {

void handleApprovalResponse(const tandrel::ApprovalResponse& response, const tandrel::ToolApprovalRequest& request,
                            std::string_view event, const tandrel::FileIPC& ipc) {
    const auto id = request.id.toString();
    if (!response.approved) {
        const auto reason = response.reason.value_or("Denied by " + response.respondedBy);
        ipc.logAudit("DENIED: " + id + " — " + request.toolName + " by " + response.respondedBy + ": " + reason);
        // Status 2 blocks the tool call; the agent passes the reason on.
        writeStandardError(reason + "\n");
        finish(2);
    }
    ipc.logAudit("APPROVED: " + id + " — " + request.toolName + " by " + response.respondedBy);
    writeAnswer(HookOutputWrapper{{std::string(event), "allow", "Approved by " + response.respondedBy}}.toJson());
}

} // namespace TandrelHook
