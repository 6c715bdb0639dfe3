#include "fixed_usage_source.h"
#include "in_memory_secret_store.h"
#include "temporary_home.h"
#include "ui/circular_gauge.h"
#include "ui/usage_gauge.h"
#include "ui/usage_limit_row.h"
#include "ui/usage_section_view.h"
#include "usage/usage_service.h"

#include <QLabel>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace quillnest {
namespace {

using Kind = UsageStatus::Kind;

const QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);

UsageLimit limit(const char* kind, qint64 percent, std::optional<QDateTime> resetsAt = std::nullopt,
                 UsageLimit::Severity severity = UsageLimit::Severity::normal) {
    UsageLimit result;
    result.kind = QLatin1String(kind);
    result.percent = percent;
    result.severity = severity;
    result.resetsAt = resetsAt;
    return result;
}

class UsageSectionTest : public testing::Test {
protected:
    UsageSectionView& section() {
        if (!view) {
            view = std::make_unique<UsageSectionView>(usage);
            view->setClock([] { return now; });
            view->show();
        }
        return *view;
    }

    view_testing::FixedUsageSource usage;
    std::unique_ptr<UsageSectionView> view;
};

struct StatusCase {
    const char* name;
    UsageStatus status;
    bool hasLimits;
    const char* iconName;
    const char* text;
};

class UsageStatusLineTest : public UsageSectionTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(UsageStatusLineTest, saysWhyValuesAreStaleOrMissing) {
    const StatusCase& row = GetParam();
    usage.set(row.hasLimits ? QList<UsageLimit>{limit("session", 40)} : QList<UsageLimit>{}, row.status);

    EXPECT_EQ(section().statusText(), QString::fromUtf8(row.text));
    EXPECT_EQ(section().statusIconName(), QLatin1String(row.iconName));
    EXPECT_EQ(section().rows().size(), row.hasLimits ? 1 : 0);
    EXPECT_EQ(section().findChild<QWidget*>(QStringLiteral("activityIndicator")) != nullptr,
              !row.hasLimits && (row.status.kind == Kind::loading || row.status.kind == Kind::ok));
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, UsageStatusLineTest,
    testing::Values(StatusCase{"loadingWithLimits", {Kind::loading, {}}, true, "", ""},
                    StatusCase{"okWithLimits", {Kind::ok, {}}, true, "", ""},
                    StatusCase{"noCredentialsWithLimits",
                               {Kind::noCredentials, {}},
                               true,
                               "key.slash",
                               "Werte evtl. veraltet — keine Claude-Code-Anmeldung"},
                    StatusCase{"accessDeniedWithLimits",
                               {Kind::accessDenied, {}},
                               true,
                               "lock.slash",
                               "Werte veraltet — ⟳ drücken und „Immer erlauben\" wählen"},
                    StatusCase{"tokenExpiredWithLimits",
                               {Kind::tokenExpired, {}},
                               true,
                               "key.slash",
                               "Werte veraltet — ⟳ drücken für Keychain-Zugriff"},
                    StatusCase{"errorWithLimits", UsageStatus::error(QStringLiteral("timeout")), true,
                               "wifi.exclamationmark", "Werte evtl. veraltet — Endpoint nicht erreichbar"},
                    StatusCase{"loadingWithoutLimits", {Kind::loading, {}}, false, "", "Lade Nutzung …"},
                    StatusCase{"okWithoutLimits", {Kind::ok, {}}, false, "", "Lade Nutzung …"},
                    StatusCase{"noCredentialsWithoutLimits",
                               {Kind::noCredentials, {}},
                               false,
                               "key.slash",
                               "Keine Claude-Code-Anmeldung gefunden"},
                    StatusCase{"accessDeniedWithoutLimits",
                               {Kind::accessDenied, {}},
                               false,
                               "lock.slash",
                               "Keychain-Zugriff verweigert — ⟳ drücken und „Immer erlauben\" wählen"},
                    StatusCase{"tokenExpiredWithoutLimits",
                               {Kind::tokenExpired, {}},
                               false,
                               "key.slash",
                               "Token abgelaufen — Claude Code einmal starten, dann ⟳"},
                    StatusCase{"errorWithoutLimits", UsageStatus::error(QStringLiteral("timeout")), false,
                               "wifi.exclamationmark", "Nutzung nicht abrufbar (timeout)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UsageSectionTest, rowsShowTheResetTimeOnlyForHighLimits) {
    const QDateTime inTwoHours = now.addSecs(2 * 3600);
    usage.set({limit("session", 60, inTwoHours), limit("weekly_all", 80, inTwoHours), limit("weekly_scoped", 90)},
              {Kind::ok, {}}, now.addSecs(-300));

    const auto rows = section().rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->resetText(), QString());
    EXPECT_EQ(rows[1]->resetText(), QStringLiteral("Reset in 2 Stunden"));
    EXPECT_EQ(rows[2]->resetText(), QString());
    EXPECT_EQ(rows[1]->percentText(), QStringLiteral("80 %"));
    EXPECT_EQ(section().lastUpdatedText(), QStringLiteral("vor 5 Minuten"));
}

TEST_F(UsageSectionTest, lastUpdatedIsHiddenWhileUnknown) {
    usage.set({}, {Kind::loading, {}});
    EXPECT_EQ(section().lastUpdatedText(), QString());
    EXPECT_TRUE(section().findChild<QLabel*>(QStringLiteral("lastUpdatedText"))->isHidden());
}

TEST_F(UsageSectionTest, clickingARowTogglesItsPin) {
    usage.set({limit("session", 30), limit("weekly_all", 50)}, {Kind::ok, {}});
    QTest::mouseClick(section().rows()[1], Qt::LeftButton);

    EXPECT_EQ(usage.preferredMenuBarKind(), QStringLiteral("weekly_all"));
    auto rows = section().rows();
    EXPECT_FALSE(rows[0]->isPinned());
    EXPECT_TRUE(rows[1]->isPinned());
    EXPECT_NE(rows[1]->findChild<QLabel*>(QStringLiteral("pinIcon")), nullptr);
    EXPECT_TRUE(rows[1]->toolTip().endsWith(
        QStringLiteral("\nKlicken: Menüleiste zeigt wieder automatisch den höchsten Wert")));

    QTest::mouseClick(rows[1], Qt::LeftButton);
    EXPECT_EQ(usage.preferredMenuBarKind(), std::nullopt);
    EXPECT_TRUE(
        section().rows()[1]->toolTip().endsWith(QStringLiteral("\nKlicken: diesen Wert in der Menüleiste anzeigen")));
}

TEST_F(UsageSectionTest, asksForFreshFiguresWheneverItIsShown) {
    section();
    EXPECT_EQ(usage.staleRefreshCount, 1);
    section().hide();
    EXPECT_EQ(usage.staleRefreshCount, 1);
    section().show();
    EXPECT_EQ(usage.staleRefreshCount, 2);
}

TEST_F(UsageSectionTest, refreshButtonAsksForAFetch) {
    QToolButton* refresh = section().refreshButton();
    EXPECT_EQ(refresh->toolTip(), QStringLiteral("Jetzt aktualisieren"));
    EXPECT_EQ(refresh->accessibleName(), QStringLiteral("Jetzt aktualisieren"));

    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_EQ(usage.refreshCount, 1);
}

TEST(UsageGaugeTest, tapTogglesThePinAndTheHelpFollows) {
    view_testing::FixedUsageSource usage;
    const UsageLimit session = limit("session", 96, std::nullopt, UsageLimit::Severity::exceeded);
    UsageGauge gauge(usage, session);
    gauge.show();
    EXPECT_EQ(gauge.toolTip(),
              session.longLabel() + QStringLiteral(": 96 %\nKlicken: diesen Wert in der Menüleiste anzeigen"));
    EXPECT_EQ(gauge.gauge()->shortLabel(), session.shortLabel());

    QTest::mouseClick(&gauge, Qt::LeftButton);

    EXPECT_EQ(usage.preferredMenuBarKind(), QStringLiteral("session"));
    EXPECT_TRUE(gauge.gauge()->isPinned());
    EXPECT_EQ(gauge.toolTip(),
              session.longLabel() +
                  QStringLiteral(": 96 %\nKlicken: Menüleiste zeigt wieder automatisch den höchsten Wert"));
}

struct ResetDateCase {
    const char* name;
    QDateTime resetsAt; // local time
    QLocale systemLocale;
    const char* date;
};

class UsageHelpTextTest : public testing::TestWithParam<ResetDateCase> {
protected:
    void SetUp() override { QLocale::setDefault(GetParam().systemLocale); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_P(UsageHelpTextTest, namesTheResetDateAbbreviatedInGerman) {
    const UsageLimit weekly = limit("weekly_all", 42, GetParam().resetsAt);
    EXPECT_EQ(usageHelpText(weekly, false), weekly.longLabel() + QStringLiteral(": 42 % — Reset ") +
                                                QString::fromUtf8(GetParam().date) +
                                                QStringLiteral("\nKlicken: diesen Wert in der Menüleiste anzeigen"));
}

INSTANTIATE_TEST_SUITE_P(
    Dates, UsageHelpTextTest,
    testing::Values(ResetDateCase{"january", QDateTime(QDate(2025, 1, 31), QTime(13, 0)), QLocale(QLocale::German),
                                  "31. Jan. 2025, 13:00"},
                    ResetDateCase{"marchInTheMorning", QDateTime(QDate(2025, 3, 3), QTime(9, 5)),
                                  QLocale(QLocale::German), "3. März 2025, 09:05"},
                    ResetDateCase{"englishSystemLocale", QDateTime(QDate(2025, 9, 30), QTime(23, 59)),
                                  QLocale(QLocale::English, QLocale::UnitedStates), "30. Sept. 2025, 23:59"}),
    [](const auto& info) { return std::string(info.param.name); });

// The application's service behind the section: its cached limits and the
// status of its first fetch, in a HOME without the agent's login.
TEST(UsageServiceSourceTest, showsTheServicesCacheAndStatus) {
    testing_support::TemporaryHome home;
    QTemporaryDir settingsDirectory;
    const QString settingsFile = settingsDirectory.filePath(QStringLiteral("settings.ini"));
    {
        QSettings settings(settingsFile, QSettings::IniFormat);
        settings.setValue(QStringLiteral("usageLimitsCache"),
                          PersistedUsage{{limit("session", 55)}, now.addSecs(-120)}.toJson());
    }
    UsageService::Dependencies dependencies;
    dependencies.settings = std::make_unique<QSettings>(settingsFile, QSettings::IniFormat);
    dependencies.secretStore = std::make_shared<testing_support::InMemorySecretStore>();
    dependencies.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
    dependencies.clock = [] {
        return now;
    };
    UsageService service(std::move(dependencies));
    UsageServiceSource source(service);
    UsageSectionView section(source);
    section.setClock([] { return now; });

    ASSERT_EQ(section.rows().size(), 1);
    EXPECT_EQ(section.rows()[0]->percentText(), QStringLiteral("55 %"));
    EXPECT_EQ(section.lastUpdatedText(), QStringLiteral("vor 2 Minuten"));

    EXPECT_TRUE(QTest::qWaitFor([&] { return service.status().kind == Kind::noCredentials; }, 5000));
    EXPECT_EQ(section.statusText(), QStringLiteral("Werte evtl. veraltet — keine Claude-Code-Anmeldung"));
}

} // namespace
} // namespace quillnest
