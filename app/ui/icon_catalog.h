#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

namespace quillnest {

// The interface names its icons by their SF Symbol names; each name maps to
// one embedded bootstrap-icons SVG. Unknown names draw a neutral placeholder.
QStringList iconNames();
bool hasIcon(const QString& name);

// Resource path of the SVG that draws `name` (the placeholder's for unknown names).
QString iconResourcePath(const QString& name);

QPixmap tintedPixmap(const QString& name, const QColor& colour, QSize size, qreal devicePixelRatio = 1.0);
QIcon tintedIcon(const QString& name, const QColor& colour);

} // namespace quillnest
