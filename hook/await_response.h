#pragma once

#include "response_watch.h"
#include "tandrel/approval_response.h"
#include "tandrel/file_ipc.h"
#include "tandrel/tandrel_config.h"
#include "tandrel/uuid.h"

#include <optional>

namespace TandrelHook {

// Looks for the request's response at once, again whenever the watch reports
// that it may have arrived, and after every pollIntervalMs in any case, until
// approvalTimeoutSeconds have passed. No look follows the last pause. Absent
// when the time ran out.
std::optional<tandrel::ApprovalResponse> awaitResponse(const tandrel::FileIPC& ipc, const tandrel::Uuid& id,
                                                       const tandrel::TandrelConfig& config, ResponseWatch& watch);

} // namespace TandrelHook
