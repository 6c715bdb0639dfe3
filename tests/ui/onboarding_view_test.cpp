#include "cloud_test_support.h"
#include "fixed_usage_source.h"
#include "install/hook_installer.h"
#include "platform/xdg_autostart.h"
#include "state/app_state.h"
#include "state/settings_state.h"
#include "temporary_home.h"
#include "ui/main_window.h"
#include "ui/onboarding_view.h"
#include "ui/settings_binding.h"
#include "ui/status_row.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace quillnest {
namespace {

const QString finish = QStringLiteral("Fertig — App starten");
const QString setUp = QStringLiteral("Alles einrichten");

InstallationStatus ready() {
    InstallationStatus status;
    status.hookInstalled = true;
    status.directoriesReady = true;
    return status;
}

TEST(OnboardingView, EverythingReadyOffersFinishingAtOnce) {
    OnboardingView view;
    view.setStatus(ready(), std::nullopt);
    QSignalSpy finished(&view, &OnboardingView::finishRequested);

    EXPECT_EQ(view.actionButton()->text(), finish);
    QTest::mouseClick(view.actionButton(), Qt::LeftButton);

    EXPECT_EQ(finished.count(), 1);
    for (auto* row : {view.hookRow(), view.directoriesRow(), view.claudeRow()})
        EXPECT_TRUE(row->isFine());
}

TEST(OnboardingView, ThreeOfFourEventsRegisteredNamesTheMissingOne) {
    auto status = ready();
    status.missingEvents = {"Elicitation"};
    status.hookOutdated = true;
    OnboardingView view;
    view.setStatus(status, std::nullopt);
    QSignalSpy setupAsked(&view, &OnboardingView::setupRequested);

    EXPECT_FALSE(view.claudeRow()->isFine());
    EXPECT_EQ(view.claudeRow()->detail(), QStringLiteral("Fehlt: Elicitation"));
    EXPECT_TRUE(view.hookRow()->isFine());
    EXPECT_EQ(view.hookRow()->detail(), QStringLiteral("Update verfügbar"));
    EXPECT_EQ(view.actionButton()->text(), setUp);
    QTest::mouseClick(view.actionButton(), Qt::LeftButton);
    EXPECT_EQ(setupAsked.count(), 1);
}

TEST(OnboardingView, WhatTheSetupLeftIsShownAsPlainText) {
    DoctorReport report;
    report.issues = {DoctorIssue::eventsNotRegistered({"Stop"})};
    report.reasons[DoctorIssue::Case::eventsNotRegistered] = "/home/<b>x</b>/settings.json ist kein gültiges JSON";
    OnboardingView view;
    view.show();

    view.setStatus({}, report);

    EXPECT_TRUE(view.errorMessage()->isVisible());
    EXPECT_EQ(view.errorMessage()->textFormat(), Qt::PlainText);
    EXPECT_EQ(view.errorMessage()->text(),
              QStringLiteral("Hook-Events nicht registriert: Stop — /home/<b>x</b>/settings.json "
                             "ist kein gültiges JSON"));
    view.setStatus(ready(), DoctorReport{});
    EXPECT_FALSE(view.errorMessage()->isVisible());
}

// The first start end to end: a fresh HOME, the real installer, doctor and
// autostart entry, and the application state's set-up flag.
TEST(Onboarding, SetsUpEverythingAndSwitchesToTheDashboard) {
    testing_support::TemporaryHome home;
    const auto bundledHook = home.path() / "bundle" / "tandrel-hook";
    testing_support::writeTextFile(bundledHook, "#!/bin/sh\nexit 0\n");
    AppState appState(AppState::Dependencies{});
    SettingsState settings({tandrel::FileIPC().configFile(), std::make_shared<HookInstaller>(bundledHook),
                            std::make_shared<XdgAutostart>(QStringLiteral("/usr/bin/quillnest")), false});
    view_testing::FixedUsageSource usage;
    MainWindow window(usage);
    bindOnboarding(window, settings, appState);
    auto* onboarding = window.onboarding();

    ASSERT_TRUE(window.showsOnboarding());
    EXPECT_EQ(onboarding->actionButton()->text(), setUp);
    QTest::mouseClick(onboarding->actionButton(), Qt::LeftButton);

    EXPECT_EQ(onboarding->actionButton()->text(), finish);
    EXPECT_TRUE(HookInstaller::isEventRegistered("Elicitation"));
    EXPECT_TRUE(XdgAutostart(QString()).isEnabled());
    QTest::mouseClick(onboarding->actionButton(), Qt::LeftButton);

    EXPECT_TRUE(cloud_testing::processEventsUntil([&] { return !window.showsOnboarding(); }));
    EXPECT_TRUE(QSettings().value(QStringLiteral("setupComplete")).toBool());
}

} // namespace
} // namespace quillnest
