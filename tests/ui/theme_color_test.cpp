#include "ui/theme_color.h"

#include <gtest/gtest.h>

namespace quillnest {
namespace {

struct UsageCase {
    const char* name;
    const char* severity;
    qint64 percent;
    ThemeColor tint;
    ThemeColor percentText;
};

class UsageColourTable : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageColourTable, picksTintAndPercentTextColour) {
    const UsageCase& c = GetParam();
    EXPECT_EQ(usageColor(QLatin1String(c.severity), c.percent), c.tint);
    EXPECT_EQ(usagePercentTextColor(QLatin1String(c.severity), c.percent), c.percentText);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, UsageColourTable,
    testing::Values(UsageCase{"normalAt74", "normal", 74, ThemeColor::green, ThemeColor::primary},
                    UsageCase{"normalAt75", "normal", 75, ThemeColor::orange, ThemeColor::primary},
                    UsageCase{"normalAt89", "normal", 89, ThemeColor::orange, ThemeColor::primary},
                    UsageCase{"normalAt90", "normal", 90, ThemeColor::orange, ThemeColor::orange},
                    UsageCase{"warningAtLowPercent", "warning", 10, ThemeColor::orange, ThemeColor::primary},
                    UsageCase{"warningAt95", "warning", 95, ThemeColor::orange, ThemeColor::orange},
                    UsageCase{"exceededAt95", "exceeded", 95, ThemeColor::red, ThemeColor::red},
                    UsageCase{"criticalAt95", "critical", 95, ThemeColor::red, ThemeColor::red},
                    UsageCase{"criticalBelow90", "critical", 89, ThemeColor::red, ThemeColor::primary},
                    UsageCase{"unknownSeverityCountsAsNormal", "Exceeded", 20, ThemeColor::green, ThemeColor::primary}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

TEST(RiskColour, growsFromGreenToRed) {
    EXPECT_EQ(riskColor(tandrel::RiskLevel::low), ThemeColor::green);
    EXPECT_EQ(riskColor(tandrel::RiskLevel::medium), ThemeColor::yellow);
    EXPECT_EQ(riskColor(tandrel::RiskLevel::high), ThemeColor::orange);
    EXPECT_EQ(riskColor(tandrel::RiskLevel::critical), ThemeColor::red);
}

TEST(NamedColours, secondaryAndTertiaryAreFadedPrimary) {
    const QColor primary = themeColor(ThemeColor::primary);
    EXPECT_EQ(themeColor(ThemeColor::secondary).rgb(), primary.rgb());
    EXPECT_LT(themeColor(ThemeColor::secondary).alphaF(), primary.alphaF());
    EXPECT_LT(themeColor(ThemeColor::tertiary).alphaF(), themeColor(ThemeColor::secondary).alphaF());
}

} // namespace
} // namespace quillnest
