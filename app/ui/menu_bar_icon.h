#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <optional>

namespace quillnest {

// The tray item's look: the filled shield with the number of open requests,
// or, with none open, the shield with the usage percentage when one is known.
class MenuBarIcon {
public:
    MenuBarIcon(qint64 pendingCount, std::optional<qint64> usagePercent);

    qint64 pendingCount() const { return m_pendingCount; }
    std::optional<qint64> usagePercent() const { return m_usagePercent; }

    QString iconName() const;
    // The figure drawn beside the shield ("3", "42 %"); empty for the shield alone.
    QString text() const;
    // The same figure for the tray's tooltip; the application's name when there is none.
    QString toolTip() const;

    // Shield and figure side by side, `height` logical pixels high.
    QPixmap pixmap(int height, const QColor& colour, qreal devicePixelRatio = 1.0) const;
    QIcon icon(const QColor& colour) const;

private:
    qint64 m_pendingCount;
    std::optional<qint64> m_usagePercent;
};

} // namespace quillnest
