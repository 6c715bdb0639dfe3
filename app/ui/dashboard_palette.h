#pragma once

#include <QColor>
#include <QPalette>

class QPainter;
class QRectF;

namespace quillnest {

// The dashboard is always dark, whatever the desktop's scheme: its palette
// and its text colours at the usual opacities (primary 1, secondary 0.62,
// tertiary 0.38).
QPalette dashboardPalette();
QColor dashboardText(qreal opacity = 1.0);
// The dashboard's cards: a rounded, slightly lighter surface tinted with
// `tint` (transparent for none) and a hairline border.
void paintGlassSurface(QPainter& painter, const QRectF& rect, const QColor& tint = Qt::transparent);

} // namespace quillnest
