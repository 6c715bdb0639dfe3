#pragma once

#include "tandrel/approval_response.h"
#include "tandrel/file_ipc.h"
#include "tandrel/hook_input.h"
#include "tandrel/tandrel_config.h"
#include "tandrel/tool_approval_request.h"

#include <string_view>

// The hook command: one run per agent event. Handlers end the process
// themselves on every normal path; they return only by throwing, and main
// reports what they throw.
namespace TandrelHook {

// Runs the event on standard input; the process's exit status.
int main() noexcept;
void run(const tandrel::FileIPC& ipc);

[[noreturn]] void handlePreToolUse(const tandrel::HookInput& input, const tandrel::TandrelConfig& config,
                                   const tandrel::FileIPC& ipc);
[[noreturn]] void handlePermissionRequest(const tandrel::HookInput& input, const tandrel::TandrelConfig& config,
                                          const tandrel::FileIPC& ipc);
[[noreturn]] void handleStop(const tandrel::HookInput& input, const tandrel::TandrelConfig& config,
                             const tandrel::FileIPC& ipc);
[[noreturn]] void handleElicitation(const tandrel::HookInput& input, const tandrel::TandrelConfig& config,
                                    const tandrel::FileIPC& ipc);

// Publishes the request and polls for its response; on timeout it ends the
// process with status 2. Throws when the pending file cannot be written.
tandrel::ApprovalResponse waitForApproval(const tandrel::ToolApprovalRequest& request,
                                          const tandrel::TandrelConfig& config, const tandrel::FileIPC& ipc);

// Answers a "PreToolUse" request that the user decided.
[[noreturn]] void handleApprovalResponse(const tandrel::ApprovalResponse& response,
                                         const tandrel::ToolApprovalRequest& request, std::string_view event,
                                         const tandrel::FileIPC& ipc);

} // namespace TandrelHook
