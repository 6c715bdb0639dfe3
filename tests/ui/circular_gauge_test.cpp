#include "ui/circular_gauge.h"

#include <QImage>
#include <gtest/gtest.h>

namespace quillnest {
namespace {

int pixelsInTint(CircularGauge& gauge) {
    const QImage image = gauge.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60)
                ++count;
        }
    return count;
}

class Gauge : public testing::Test {
protected:
    void SetUp() override {
        gauge.setTint(QColor(0xFF, 0x10, 0x10));
        gauge.setShortLabel(QStringLiteral("5 h"));
        gauge.resize(gauge.sizeHint());
    }
    CircularGauge gauge;
};

TEST_F(Gauge, fillsTheRingInProportion) {
    gauge.setPercent(0);
    const int empty = pixelsInTint(gauge);
    gauge.setPercent(50);
    const int half = pixelsInTint(gauge);
    gauge.setPercent(100);
    const int full = pixelsInTint(gauge);
    EXPECT_LT(empty, half);
    EXPECT_LT(half, full);
}

TEST_F(Gauge, clampsTheRingButShowsTheGivenNumber) {
    gauge.setPercent(100);
    const int full = pixelsInTint(gauge);
    gauge.setPercent(130);
    EXPECT_EQ(pixelsInTint(gauge), full);
    EXPECT_EQ(gauge.centreText(), QStringLiteral("130"));
    gauge.setPercent(-5);
    gauge.setPercent(0);
    EXPECT_EQ(gauge.centreText(), QStringLiteral("0"));
}

TEST_F(Gauge, namesLabelAndPercentForAssistiveTechnology) {
    gauge.setPercent(42);
    EXPECT_EQ(gauge.accessibleName(), QStringLiteral("5 h: 42 %"));
    EXPECT_FALSE(gauge.isPinned());
    gauge.setPinned(true);
    EXPECT_TRUE(gauge.isPinned());
}

} // namespace
} // namespace quillnest
