#include "ui/relative_time_text.h"

#include <QLocale>
#include <QTimer>
#include <gtest/gtest.h>

namespace quillnest {
namespace {

const QDateTime now(QDate(2025, 3, 15), QTime(12, 0), Qt::UTC);

class GermanLocale : public testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

struct Case {
    const char* name;
    qint64 millisecondsAgo; // negative: the date lies ahead
    const char* expected;
};

class RelativeTimeTable : public GermanLocale, public testing::WithParamInterface<Case> {};

TEST_P(RelativeTimeTable, formatsTheIntervalInGerman) {
    const QDateTime date = now.addMSecs(-GetParam().millisecondsAgo);
    EXPECT_EQ(relativeTimeText(date, now), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Intervals, RelativeTimeTable,
    testing::Values(
        Case{"now", 0, "gerade eben"}, Case{"nineAndAHalfSecondsAgo", 9'900, "gerade eben"},
        Case{"tenSecondsAgo", 10'000, "vor 10 Sek."}, Case{"fiftyNineSecondsAgo", 59'000, "vor 59 Sek."},
        Case{"almostOneMinuteAgoTruncates", 59'999, "vor 59 Sek."}, Case{"sixtySecondsAgo", 60'000, "vor 1 Minute"},
        Case{"119SecondsAgo", 119'000, "vor 1 Minute"}, Case{"120SecondsAgo", 120'000, "vor 2 Minuten"},
        Case{"3599SecondsAgo", 3'599'000, "vor 59 Minuten"}, Case{"3600SecondsAgo", 3'600'000, "vor 1 Stunde"},
        Case{"7200SecondsAgo", 7'200'000, "vor 2 Stunden"}, Case{"86399SecondsAgo", 86'399'000, "vor 23 Stunden"},
        Case{"86400SecondsAgo", 86'400'000, "gestern"}, Case{"172799SecondsAgo", 172'799'000, "gestern"},
        Case{"172800SecondsAgo", 172'800'000, "vor 2 Tagen"}, Case{"604799SecondsAgo", 604'799'000, "vor 6 Tagen"},
        Case{"604800SecondsAgoShowsTheDate", 604'800'000, "8. März"},
        Case{"halfASecondAhead", -500, "in unter 1 Minute"}, Case{"59SecondsAhead", -59'000, "in unter 1 Minute"},
        Case{"60SecondsAhead", -60'000, "in 1 Minute"}, Case{"61SecondsAheadRoundsUp", -61'000, "in 2 Minuten"},
        Case{"3599SecondsAhead", -3'599'000, "in 60 Minuten"}, Case{"3600SecondsAhead", -3'600'000, "in 1 Stunde"},
        Case{"3601SecondsAhead", -3'601'000, "in 2 Stunden"}, Case{"86399SecondsAhead", -86'399'000, "in 24 Stunden"},
        Case{"86400SecondsAhead", -86'400'000, "morgen"}, Case{"86401SecondsAhead", -86'401'000, "in 2 Tagen"},
        Case{"thirtyDaysAhead", -30LL * 86'400'000, "in 30 Tagen"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(RelativeTimeDate, followsTheUserLocaleForDatesAWeekBack) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString text = relativeTimeText(now.addDays(-30), now);
    QLocale::setDefault(QLocale::system());
    EXPECT_EQ(text, QStringLiteral("February 13"));
}

class RelativeTimeWidget : public GermanLocale {
protected:
    QDateTime clockTime = now;
};

TEST_F(RelativeTimeWidget, showsPrefixAndTextFromTheInjectedClock) {
    RelativeTimeText label(now.addSecs(2 * 3600), QStringLiteral("Reset "));
    label.setClock([this] { return clockTime; });
    EXPECT_EQ(label.text(), QStringLiteral("Reset in 2 Stunden"));
    EXPECT_EQ(label.accessibleName(), label.text());

    clockTime = now.addSecs(3 * 3600);
    label.refresh();
    EXPECT_EQ(label.text(), QStringLiteral("Reset vor 1 Stunde"));
}

TEST_F(RelativeTimeWidget, refreshesEveryTenSeconds) {
    RelativeTimeText label(now);
    auto* timer = label.findChild<QTimer*>(QStringLiteral("relativeTimeRefreshTimer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 10'000);
}

TEST_F(RelativeTimeWidget, invalidDateShowsTextInsteadOfFailing) {
    RelativeTimeText label{QDateTime()};
    label.setClock([this] { return clockTime; });
    EXPECT_FALSE(label.text().isEmpty());
}

} // namespace
} // namespace quillnest
