#include "ui/risk_badge.h"

#include "ui/theme_color.h"

namespace quillnest {

tandrel::RiskLevel riskLevelOrMedium(const QString& rawValue) {
    return tandrel::riskLevelFromRaw(rawValue.toStdString()).value_or(tandrel::RiskLevel::medium);
}

RiskBadge::RiskBadge(tandrel::RiskLevel level, QWidget* parent)
    : BadgeLabel(parent)
    , m_level(level) {
    setObjectName(QStringLiteral("riskBadge"));
    setLevel(level);
}

void RiskBadge::setLevel(tandrel::RiskLevel level) {
    m_level = level;
    setContent(iconName(level), text(level), themeColor(riskColor(level)));
    setAccessibleName(QStringLiteral("Risiko ") + text(level));
}

QString RiskBadge::iconName(tandrel::RiskLevel level) {
    switch (level) {
    case tandrel::RiskLevel::low:
        return QStringLiteral("checkmark.shield");
    case tandrel::RiskLevel::medium:
        return QStringLiteral("shield");
    case tandrel::RiskLevel::high:
        return QStringLiteral("exclamationmark.shield");
    case tandrel::RiskLevel::critical:
        return QStringLiteral("xmark.shield.fill");
    }
    return QStringLiteral("shield");
}

QString RiskBadge::text(tandrel::RiskLevel level) {
    return QString::fromUtf8(tandrel::rawValue(level).data(), static_cast<qsizetype>(tandrel::rawValue(level).size()))
        .toUpper();
}

} // namespace quillnest
