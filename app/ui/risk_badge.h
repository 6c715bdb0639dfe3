#pragma once

#include "ui/badge_label.h"

#include <tandrel/risk_level.h>

namespace quillnest {

// The risk level of a stored request's raw text; a text that names no level counts as medium.
tandrel::RiskLevel riskLevelOrMedium(const QString& rawValue);

// "LOW", "MEDIUM", "HIGH" or "CRITICAL" with a shield icon in the level's colour.
class RiskBadge : public BadgeLabel {
    Q_OBJECT
public:
    explicit RiskBadge(tandrel::RiskLevel level, QWidget* parent = nullptr);

    tandrel::RiskLevel level() const { return m_level; }
    void setLevel(tandrel::RiskLevel level);

    using BadgeLabel::iconName;
    using BadgeLabel::text;
    static QString iconName(tandrel::RiskLevel level);
    static QString text(tandrel::RiskLevel level);

private:
    tandrel::RiskLevel m_level;
};

} // namespace quillnest
