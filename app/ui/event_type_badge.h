#pragma once

#include "ui/badge_label.h"

namespace quillnest {

// Names the kind of a request that is not a plain tool call ("Berechtigung",
// "Claude will stoppen", "MCP-Eingabe"); for any other event type it is
// hidden and takes no space.
class EventTypeBadge : public BadgeLabel {
    Q_OBJECT
public:
    explicit EventTypeBadge(const QString& eventType, QWidget* parent = nullptr);

    QString eventType() const { return m_eventType; }
    void setEventType(const QString& eventType);

    using BadgeLabel::iconName;
    using BadgeLabel::text;
    // Empty for event types the badge does not show.
    static QString text(const QString& eventType);
    static QString iconName(const QString& eventType);

private:
    QString m_eventType;
};

} // namespace quillnest
