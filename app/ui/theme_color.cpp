#include "ui/theme_color.h"

#include <QGuiApplication>
#include <QPalette>

namespace quillnest {
namespace {

bool isCriticalOrExceeded(const QString& severity) {
    return severity == QLatin1String("critical") || severity == QLatin1String("exceeded");
}

QColor paletteText(qreal opacity) {
    return withOpacity(QGuiApplication::palette().color(QPalette::WindowText), opacity);
}

} // namespace

QColor themeColor(ThemeColor colour) {
    switch (colour) {
    case ThemeColor::primary:
        return paletteText(1.0);
    case ThemeColor::secondary:
        return paletteText(0.62);
    case ThemeColor::tertiary:
        return paletteText(0.38);
    case ThemeColor::green:
        return QColor(0x28, 0xA7, 0x45);
    case ThemeColor::yellow:
        // Darker than a pure yellow so that yellow text stays readable on light backgrounds.
        return QColor(0xD9, 0xA4, 0x00);
    case ThemeColor::orange:
        return QColor(0xF0, 0x80, 0x00);
    case ThemeColor::red:
        return QColor(0xE0, 0x36, 0x2C);
    case ThemeColor::blue:
        return QColor(0x1E, 0x7A, 0xF0);
    }
    return paletteText(1.0);
}

QColor withOpacity(const QColor& colour, qreal opacity) {
    QColor result = colour;
    result.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
    return result;
}

ThemeColor riskColor(tandrel::RiskLevel level) {
    switch (level) {
    case tandrel::RiskLevel::low:
        return ThemeColor::green;
    case tandrel::RiskLevel::medium:
        return ThemeColor::yellow;
    case tandrel::RiskLevel::high:
        return ThemeColor::orange;
    case tandrel::RiskLevel::critical:
        return ThemeColor::red;
    }
    return ThemeColor::yellow;
}

ThemeColor usageColor(const QString& severity, qint64 percent) {
    if (isCriticalOrExceeded(severity))
        return ThemeColor::red;
    if (severity == QLatin1String("warning") || percent >= 75)
        return ThemeColor::orange;
    return ThemeColor::green;
}

ThemeColor usagePercentTextColor(const QString& severity, qint64 percent) {
    if (percent < 90)
        return ThemeColor::primary;
    return isCriticalOrExceeded(severity) ? ThemeColor::red : ThemeColor::orange;
}

} // namespace quillnest
