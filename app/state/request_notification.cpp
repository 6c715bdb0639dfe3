#include "state/request_notification.h"

namespace quillnest {
namespace {

QString body(const tandrel::ToolApprovalRequest& request) {
    const bool isStop = request.eventType == tandrel::HookEventType::stop;
    if (isStop && request.lastAssistantMessage && !request.lastAssistantMessage->empty())
        return QString::fromStdString(*request.lastAssistantMessage);
    return QString::fromStdString(request.summary());
}

// For a stop, approving lets the agent stop and denying keeps it working.
QList<NotificationAction> actions(bool isStop) {
    const NotificationAction open{defaultNotificationAction, QStringLiteral("Anzeigen")};
    if (isStop)
        return {{denyNotificationAction, QStringLiteral("Weiter")},
                {approveNotificationAction, QStringLiteral("Stop")},
                open};
    return {{approveNotificationAction, QStringLiteral("Genehmigen")},
            {denyNotificationAction, QStringLiteral("Ablehnen")},
            open};
}

} // namespace

UserNotification requestNotification(const tandrel::ToolApprovalRequest& request, const CDSession& session) {
    const bool isStop = request.eventType == tandrel::HookEventType::stop;
    return {
        .identifier = QString::fromStdString(request.id.toString()),
        .title = isStop ? QStringLiteral("Claude ist fertig") : QString::fromStdString(request.toolName),
        .subtitle = QString::fromStdString(session.chatSummary.value_or(std::string())),
        .body = body(request),
        .actions = actions(isStop),
    };
}

} // namespace quillnest
