#include "ui/dashboard_background.h"

#include "ui/theme_color.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace quillnest {

DashboardBackground::DashboardBackground(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DashboardBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient depth(rect().topLeft(), rect().bottomLeft());
    depth.setColorAt(0.0, QColor(0x1B, 0x1E, 0x2B));
    depth.setColorAt(1.0, QColor(0x0E, 0x10, 0x17));
    painter.fillRect(rect(), depth);
    QRadialGradient glow(QPointF(width() * 0.2, 0), width() * 0.7);
    glow.setColorAt(0.0, withOpacity(themeColor(ThemeColor::blue), 0.16));
    glow.setColorAt(1.0, Qt::transparent);
    painter.fillRect(rect(), glow);
}

} // namespace quillnest
