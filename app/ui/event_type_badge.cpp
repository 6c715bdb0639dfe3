#include "ui/event_type_badge.h"

#include "ui/theme_color.h"

namespace quillnest {

EventTypeBadge::EventTypeBadge(const QString& eventType, QWidget* parent)
    : BadgeLabel(parent) {
    setObjectName(QStringLiteral("eventTypeBadge"));
    setEventType(eventType);
}

void EventTypeBadge::setEventType(const QString& eventType) {
    m_eventType = eventType;
    setContent(iconName(eventType), text(eventType), themeColor(ThemeColor::blue));
}

QString EventTypeBadge::text(const QString& eventType) {
    if (eventType == QLatin1String("PermissionRequest"))
        return QStringLiteral("Berechtigung");
    if (eventType == QLatin1String("Stop"))
        return QStringLiteral("Claude will stoppen");
    if (eventType == QLatin1String("Elicitation"))
        return QStringLiteral("MCP-Eingabe");
    return {};
}

QString EventTypeBadge::iconName(const QString& eventType) {
    if (eventType == QLatin1String("PermissionRequest"))
        return QStringLiteral("lock.shield");
    if (eventType == QLatin1String("Stop"))
        return QStringLiteral("stop.circle");
    if (eventType == QLatin1String("Elicitation"))
        return QStringLiteral("questionmark.bubble");
    return {};
}

} // namespace quillnest
