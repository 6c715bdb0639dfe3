#include "ui/dashboard_palette.h"

#include "ui/theme_color.h"

#include <QPainter>
#include <QPainterPath>

namespace quillnest {
namespace {

const QColor window(0x16, 0x18, 0x22);
const QColor base(0x22, 0x25, 0x33);
const QColor text(0xEE, 0xF0, 0xF6);

} // namespace

QPalette dashboardPalette() {
    QPalette palette(window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, base.lighter(115));
    palette.setColor(QPalette::Button, base.lighter(120));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, withOpacity(text, 0.38));
    palette.setColor(QPalette::Highlight, themeColor(ThemeColor::blue));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

QColor dashboardText(qreal opacity) {
    return withOpacity(text, opacity);
}

void paintGlassSurface(QPainter& painter, const QRectF& rect, const QColor& tint) {
    constexpr qreal radius = 16;
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(shape, withOpacity(Qt::white, 0.06));
    if (tint.alpha() > 0)
        painter.fillPath(shape, tint);
    painter.setPen(QPen(withOpacity(Qt::white, 0.1), 1));
    painter.drawPath(shape);
}

} // namespace quillnest
