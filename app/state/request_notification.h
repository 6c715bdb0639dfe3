#pragma once

#include "core/cd_session.h"
#include "platform/notifier.h"
#include "tandrel/tool_approval_request.h"

namespace quillnest {

// The desktop notification for a newly stored request: the tool name as
// title ("Claude ist fertig" for a stop), the session's chat summary as
// subtitle and the summary, or the agent's last message for a stop, as body.
UserNotification requestNotification(const tandrel::ToolApprovalRequest& request, const CDSession& session);

} // namespace quillnest
