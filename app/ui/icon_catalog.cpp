#include "ui/icon_catalog.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <array>
#include <utility>

namespace quillnest {
namespace {

// Every file named here is embedded by the icon list in app/ui/CMakeLists.txt.
constexpr std::array<std::pair<const char*, const char*>, 50> iconTable{{
    {"apple.terminal", "terminal-split.svg"},
    {"arrow.clockwise", "arrow-clockwise.svg"},
    {"book", "book.svg"},
    {"bubble.left.and.text.bubble.right", "chat-left-text.svg"},
    {"checkmark.circle.fill", "check-circle-fill.svg"},
    {"checkmark.seal", "patch-check.svg"},
    {"checkmark.shield", "shield-check.svg"},
    {"chevron.left", "chevron-left.svg"},
    {"chevron.right", "chevron-right.svg"},
    {"clock.arrow.circlepath", "clock-history.svg"},
    {"clock.badge.xmark", "hourglass-bottom.svg"},
    {"doc", "file-earmark.svg"},
    {"doc.badge.plus", "file-earmark-plus.svg"},
    {"doc.text", "file-text.svg"},
    {"ellipsis.circle", "three-dots.svg"},
    {"exclamationmark.shield", "shield-exclamation.svg"},
    {"exclamationmark.shield.fill", "shield-fill-exclamation.svg"},
    {"exclamationmark.triangle.fill", "exclamation-triangle-fill.svg"},
    {"folder", "folder.svg"},
    {"gauge.with.needle", "speedometer2.svg"},
    {"gearshape", "gear.svg"},
    {"globe", "globe.svg"},
    {"globe.magnifyingglass", "globe2.svg"},
    {"key.slash", "key.svg"},
    {"lock.shield", "shield-lock.svg"},
    {"lock.slash", "unlock.svg"},
    {"macwindow", "window.svg"},
    {"magnifyingglass", "search.svg"},
    {"pencil", "pencil.svg"},
    {"person.2", "people.svg"},
    {"person.circle.fill", "person-circle.svg"},
    {"pin.fill", "pin-fill.svg"},
    {"plus.circle.fill", "plus-circle-fill.svg"},
    {"power", "power.svg"},
    {"questionmark.bubble", "patch-question.svg"},
    {"questionmark.circle", "question-circle.svg"},
    {"shield", "shield.svg"},
    {"shield.checkered", "shield-shaded.svg"},
    {"shield.fill", "shield-fill.svg"},
    {"shield.lefthalf.filled", "shield-shaded.svg"},
    {"shield.slash", "shield-slash.svg"},
    {"sparkles", "stars.svg"},
    {"stop.circle", "stop-circle.svg"},
    {"terminal", "terminal.svg"},
    {"terminal.fill", "terminal-fill.svg"},
    {"text.magnifyingglass", "binoculars.svg"},
    {"wifi.exclamationmark", "wifi-off.svg"},
    {"wrench", "wrench.svg"},
    {"xmark.circle.fill", "x-circle-fill.svg"},
    {"xmark.shield.fill", "shield-fill-x.svg"},
}};

// Drawn for names the table does not know, so a typo shows up as a blank tile
// instead of a missing icon. The build embeds it like the table's files.
constexpr const char* placeholderFile = "app.svg";

QString resourcePathOf(const char* file) {
    return QStringLiteral(":/icons/") + QLatin1String(file);
}

const QHash<QString, QString>& resourcePaths() {
    static const QHash<QString, QString> paths = [] {
        QHash<QString, QString> result;
        for (const auto& [name, file] : iconTable)
            result.insert(QLatin1String(name), resourcePathOf(file));
        return result;
    }();
    return paths;
}

} // namespace

QStringList iconNames() {
    return resourcePaths().keys();
}

bool hasIcon(const QString& name) {
    return resourcePaths().contains(name);
}

QString iconResourcePath(const QString& name) {
    return resourcePaths().value(name, resourcePathOf(placeholderFile));
}

QPixmap tintedPixmap(const QString& name, const QColor& colour, QSize size, qreal devicePixelRatio) {
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(iconResourcePath(name));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Keep the SVG's square aspect centred in a non-square target.
    QSizeF drawn = renderer.defaultSize().scaled(pixmap.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF((pixmap.width() - drawn.width()) / 2, (pixmap.height() - drawn.height()) / 2), drawn);
    renderer.render(&painter, target);
    // The SVGs draw in "currentColor", which renders black: recolour every drawn pixel.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), colour);
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon tintedIcon(const QString& name, const QColor& colour) {
    // Every row and card asks for the same few icons: render each once and share it.
    static QHash<QPair<QString, QRgb>, QIcon> rendered;
    QIcon& icon = rendered[qMakePair(name, colour.rgba())];
    if (icon.isNull())
        for (int side : {16, 24, 32, 48, 64})
            icon.addPixmap(tintedPixmap(name, colour, QSize(side, side)));
    return icon;
}

} // namespace quillnest
