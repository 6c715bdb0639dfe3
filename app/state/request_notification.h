#pragma once

#include "core/cd_session.h"
#include "platform/notifier.h"
#include "tandrel/tool_approval_request.h"

namespace quillnest {

// The keys of the actions that decide a request from its notification.
inline const QString approveNotificationAction = QStringLiteral("approve");
inline const QString denyNotificationAction = QStringLiteral("deny");

// The desktop notification for a newly stored request: the tool name as
// title ("Claude ist fertig" for a stop), the session's chat summary as
// subtitle and the summary, or the agent's last message for a stop, as body.
// Its actions are the card's buttons, the one that lets the agent go on
// first, and a click on it opens the panel.
UserNotification requestNotification(const tandrel::ToolApprovalRequest& request, const CDSession& session);

} // namespace quillnest
