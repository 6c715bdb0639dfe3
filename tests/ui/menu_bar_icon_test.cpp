#include "ui/menu_bar_icon.h"

#include <QImage>
#include <gtest/gtest.h>
#include <optional>

namespace quillnest {
namespace {

struct IconCase {
    const char* name;
    qint64 pendingCount;
    std::optional<qint64> usagePercent;
    const char* iconName;
    const char* text;
    const char* toolTip;
};

class MenuBarIconStates : public testing::TestWithParam<IconCase> {};

TEST_P(MenuBarIconStates, chooseShieldTextAndToolTip) {
    const IconCase& c = GetParam();
    const MenuBarIcon icon(c.pendingCount, c.usagePercent);
    EXPECT_EQ(icon.iconName(), QLatin1String(c.iconName));
    EXPECT_EQ(icon.text(), QLatin1String(c.text));
    EXPECT_EQ(icon.toolTip(), QLatin1String(c.toolTip));
}

INSTANTIATE_TEST_SUITE_P(
    States, MenuBarIconStates,
    testing::Values(IconCase{"threePendingWinOverUsage", 3, 42, "exclamationmark.shield.fill", "3", "3"},
                    IconCase{"threePendingWithoutUsage", 3, std::nullopt, "exclamationmark.shield.fill", "3", "3"},
                    IconCase{"usageZeroCountsAsPresent", 0, 0, "shield.checkered", "0 %", "0 %"},
                    IconCase{"usageOnly", 0, 87, "shield.checkered", "87 %", "87 %"},
                    IconCase{"nothingKnown", 0, std::nullopt, "shield.checkered", "", "Quillnest"},
                    IconCase{"negativeCountCountsAsNone", -1, std::nullopt, "shield.checkered", "", "Quillnest"}),
    [](const testing::TestParamInfo<IconCase>& info) { return std::string(info.param.name); });

bool hasDrawnPixelRightOf(const QImage& image, int x0) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = x0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 128)
                return true;
    return false;
}

TEST(MenuBarIconPixmap, drawsTheFigureBesideTheShield) {
    const QImage withCount = MenuBarIcon(3, std::nullopt).pixmap(22, Qt::white).toImage();
    EXPECT_EQ(withCount.height(), 22);
    EXPECT_GT(withCount.width(), 22);
    EXPECT_TRUE(hasDrawnPixelRightOf(withCount, 23));

    const QImage bare = MenuBarIcon(0, std::nullopt).pixmap(22, Qt::white).toImage();
    EXPECT_EQ(bare.size(), QSize(22, 22));

    const QImage usage = MenuBarIcon(0, 100).pixmap(22, Qt::white).toImage();
    EXPECT_GT(usage.width(), withCount.width());
}

TEST(MenuBarIconPixmap, scalesWithTheDevicePixelRatio) {
    const QPixmap pixmap = MenuBarIcon(12, std::nullopt).pixmap(16, Qt::black, 2.0);
    EXPECT_EQ(pixmap.height(), 32);
    EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), 2.0);
    EXPECT_FALSE(MenuBarIcon(12, std::nullopt).icon(Qt::black).availableSizes().isEmpty());
}

} // namespace
} // namespace quillnest
