#include "await_response.h"
#include "interrupt_cleanup.h"
#include "process_output.h"
#include "response_watch.h"
#include "tandrel_hook.h"

namespace TandrelHook {
namespace {

template <typename Remove>
void ignoringErrors(Remove remove) {
    try {
        remove();
    } catch (...) {
    }
}

} // namespace

tandrel::ApprovalResponse waitForApproval(const tandrel::ToolApprovalRequest& request,
                                          const tandrel::TandrelConfig& config, const tandrel::FileIPC& ipc) {
    const auto& id = request.id;
    std::optional<tandrel::ApprovalResponse> response;
    {
        ResponseWatch watch(ipc.responsesDirectory());
        InterruptCleanup cleanup(ipc.pendingFile(id));
        ipc.writePendingRequest(request);
        cleanup.arm();
        response = awaitResponse(ipc, id, config, watch);
        ignoringErrors([&] { ipc.removePendingRequest(id); });
    }
    if (response) {
        ignoringErrors([&] { ipc.removeResponse(id); });
        return *response;
    }
    ipc.logAudit("EXPIRED: " + id.toString() + " — " + request.toolName);
    writeStandardError("Approval timed out — blocked\n");
    finish(2);
}

} // namespace TandrelHook
