#include "hook_output.h"
#include "new_request.h"
#include "process_output.h"
#include "tandrel/unicode_text.h"
#include "tandrel_hook.h"

#include <nlohmann/json.hpp>

namespace TandrelHook {
namespace {

constexpr std::size_t lastMessageLength = 200;

} // namespace

void handleStop(const tandrel::HookInput& input, const tandrel::TandrelConfig& config, const tandrel::FileIPC& ipc) {
    // The agent is already continuing because of this hook: let it stop.
    if (input.stopHookActive.value_or(false))
        finish(0);

    auto request = newRequest(input, tandrel::HookEventType::stop, "Stop", {}, tandrel::RiskLevel::low);
    request.lastAssistantMessage = tandrel::graphemePrefix(input.lastAssistantMessage.value_or(""), lastMessageLength);
    const auto id = request.id.toString();
    ipc.logAudit("STOP-CHECK: " + id + " — Claude will stop");

    const auto response = waitForApproval(request, config, ipc);
    if (response.approved) {
        ipc.logAudit("STOP-ALLOWED: " + id + " by " + response.respondedBy);
        finish(0);
    }
    const auto reason = response.reason.value_or("Continue working");
    ipc.logAudit("STOP-BLOCKED: " + id + " by " + response.respondedBy + ": " + reason);
    writeAnswer(StopOutput{"block", reason}.toJson());
}

} // namespace TandrelHook
