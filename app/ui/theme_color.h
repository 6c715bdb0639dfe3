#pragma once

#include <QColor>
#include <QString>
#include <tandrel/risk_level.h>

namespace quillnest {

// The named colours of the interface. `primary`, `secondary` and `tertiary`
// follow the application palette's text colour; the others are fixed hues.
enum class ThemeColor { primary, secondary, tertiary, green, yellow, orange, red, blue };

QColor themeColor(ThemeColor colour);

// `colour` at the given opacity, for badge and card backgrounds.
QColor withOpacity(const QColor& colour, qreal opacity);

ThemeColor riskColor(tandrel::RiskLevel level);

// Tint of a usage limit's bar and gauge. `severity` is the raw severity text
// ("normal", "warning", "critical", "exceeded"); any other text counts as normal.
ThemeColor usageColor(const QString& severity, qint64 percent);

// Colour of a usage limit's "%lld %" text.
ThemeColor usagePercentTextColor(const QString& severity, qint64 percent);

} // namespace quillnest
