#include "hook_output.h"
#include "new_request.h"
#include "process_output.h"
#include "tandrel_hook.h"

#include <nlohmann/json.hpp>

namespace TandrelHook {

void handleElicitation(const tandrel::HookInput& input, const tandrel::TandrelConfig& config,
                       const tandrel::FileIPC& ipc) {
    const auto serverName = input.mcpServerName.value_or("Unknown MCP");
    const auto message = input.message.value_or("");
    auto request = newRequest(input, tandrel::HookEventType::elicitation, "Elicitation: " + serverName, {},
                              tandrel::RiskLevel::medium);
    request.elicitationMessage = message;
    const auto id = request.id.toString();
    ipc.logAudit("ELICITATION: " + id + " — " + serverName + ": " + message);

    const auto response = waitForApproval(request, config, ipc);
    const auto action = response.approved ? "accept" : "decline";
    ipc.logAudit((response.approved ? "ELICITATION-ACCEPTED: " : "ELICITATION-DECLINED: ") + id + " by " +
                 response.respondedBy);
    writeAnswer(ElicitationOutput{{"Elicitation", action}}.toJson());
}

} // namespace TandrelHook
