#include "ui/icon_catalog.h"

#include <QFile>
#include <QImage>
#include <QSvgRenderer>
#include <gtest/gtest.h>

namespace quillnest {
namespace {

TEST(IconCatalog, everyNameResolvesToAnEmbeddedSvg) {
    ASSERT_FALSE(iconNames().isEmpty());
    for (const QString& name : iconNames()) {
        const QString path = iconResourcePath(name);
        EXPECT_TRUE(path.startsWith(QLatin1String(":/icons/"))) << name.toStdString();
        EXPECT_TRUE(QFile::exists(path)) << name.toStdString() << " -> " << path.toStdString();
        EXPECT_TRUE(QSvgRenderer(path).isValid()) << name.toStdString();
    }
}

// The names the tray panel, the cards, the dashboard, the settings and the
// usage display draw with; each must have its own picture.
TEST(IconCatalog, knowsEveryNameTheInterfaceUses) {
    for (const char* name : {"apple.terminal",
                             "arrow.clockwise",
                             "book",
                             "bubble.left.and.text.bubble.right",
                             "checkmark.circle.fill",
                             "checkmark.seal",
                             "checkmark.shield",
                             "chevron.left",
                             "chevron.right",
                             "clock.arrow.circlepath",
                             "clock.badge.xmark",
                             "doc",
                             "doc.badge.plus",
                             "doc.text",
                             "ellipsis.circle",
                             "exclamationmark.shield",
                             "exclamationmark.shield.fill",
                             "exclamationmark.triangle.fill",
                             "folder",
                             "gauge.with.needle",
                             "gearshape",
                             "globe",
                             "globe.magnifyingglass",
                             "key.slash",
                             "lock.shield",
                             "lock.slash",
                             "macwindow",
                             "magnifyingglass",
                             "pencil",
                             "person.2",
                             "person.circle.fill",
                             "pin.fill",
                             "plus.circle.fill",
                             "power",
                             "questionmark.bubble",
                             "questionmark.circle",
                             "shield",
                             "shield.checkered",
                             "shield.fill",
                             "shield.lefthalf.filled",
                             "shield.slash",
                             "sparkles",
                             "stop.circle",
                             "terminal",
                             "terminal.fill",
                             "text.magnifyingglass",
                             "wifi.exclamationmark",
                             "wrench",
                             "xmark.circle.fill",
                             "xmark.shield.fill"})
        EXPECT_TRUE(hasIcon(QLatin1String(name))) << name;
}

TEST(IconCatalog, unknownNameFallsBackToAPlaceholder) {
    EXPECT_FALSE(hasIcon(QStringLiteral("no.such.symbol")));
    const QString path = iconResourcePath(QStringLiteral("no.such.symbol"));
    EXPECT_TRUE(QSvgRenderer(path).isValid());
    EXPECT_FALSE(tintedPixmap(QStringLiteral("no.such.symbol"), Qt::red, QSize(16, 16)).isNull());
    EXPECT_FALSE(tintedIcon(QString(), Qt::red).isNull());
}

TEST(IconCatalog, tintsEveryDrawnPixelInTheGivenColour) {
    const QColor tint(0x12, 0x80, 0xF0);
    const QImage image = tintedPixmap(QStringLiteral("shield.fill"), tint, QSize(32, 32))
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() < 255)
                continue;
            ++drawn;
            EXPECT_EQ(pixel.rgb(), tint.rgb()) << x << "," << y;
        }
    EXPECT_GT(drawn, 200);
}

TEST(IconCatalog, keepsTheAspectInWideTargets) {
    const QImage image = tintedPixmap(QStringLiteral("shield.fill"), Qt::black, QSize(64, 16))
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image.pixelColor(2, 8).alpha(), 0);
    EXPECT_EQ(image.pixelColor(32, 8).alpha(), 255);
}

} // namespace
} // namespace quillnest
