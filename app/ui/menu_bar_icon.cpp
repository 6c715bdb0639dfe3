#include "ui/menu_bar_icon.h"

#include "ui/icon_catalog.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>

namespace quillnest {
namespace {

constexpr int spacing = 3;
constexpr qreal textHeightRatio = 0.72;

// Digits of equal width, so the figure does not jitter as it changes.
QFont figureFont(int height) {
    QFont font = QGuiApplication::font();
    font.setStyleHint(QFont::Monospace);
    font.setFamily(QStringLiteral("DejaVu Sans Mono"));
    font.setBold(true);
    font.setPixelSize(std::max(1, static_cast<int>(height * textHeightRatio)));
    return font;
}

} // namespace

MenuBarIcon::MenuBarIcon(qint64 pendingCount, std::optional<qint64> usagePercent)
    : m_pendingCount(pendingCount)
    , m_usagePercent(usagePercent) {}

QString MenuBarIcon::iconName() const {
    return m_pendingCount > 0 ? QStringLiteral("exclamationmark.shield.fill") : QStringLiteral("shield.checkered");
}

QString MenuBarIcon::text() const {
    if (m_pendingCount > 0)
        return QString::number(m_pendingCount);
    if (m_usagePercent)
        return QString::number(*m_usagePercent) + QStringLiteral(" %");
    return {};
}

QString MenuBarIcon::toolTip() const {
    const QString figure = text();
    return figure.isEmpty() ? QStringLiteral("Quillnest") : figure;
}

QPixmap MenuBarIcon::pixmap(int height, const QColor& colour, qreal devicePixelRatio) const {
    const QString figure = text();
    const QFont font = figureFont(height);
    const int textWidth = figure.isEmpty() ? 0 : QFontMetrics(font).horizontalAdvance(figure) + spacing;
    QPixmap result(QSize(height + textWidth, height) * devicePixelRatio);
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);

    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.drawPixmap(0, 0, tintedPixmap(iconName(), colour, QSize(height, height), devicePixelRatio));
    if (!figure.isEmpty()) {
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QRect(height + spacing, 0, textWidth - spacing, height), Qt::AlignLeft | Qt::AlignVCenter,
                         figure);
    }
    return result;
}

QIcon MenuBarIcon::icon(const QColor& colour) const {
    QIcon icon;
    for (int height : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(pixmap(height, colour));
    return icon;
}

} // namespace quillnest
