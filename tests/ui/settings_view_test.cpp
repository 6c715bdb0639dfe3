#include "install/hook_installer.h"
#include "platform/xdg_autostart.h"
#include "state/settings_state.h"
#include "temporary_home.h"
#include "ui/expandable_glass_card.h"
#include "ui/pattern_list_editor.h"
#include "ui/segmented_picker.h"
#include "ui/settings_binding.h"
#include "ui/settings_view.h"
#include "ui/settings_window.h"
#include "ui/status_row.h"
#include "ui/toggle_switch.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <tandrel/config_file.h>
#include <tandrel/file_ipc.h>

namespace quillnest {
namespace {

using testing_support::readTextFile;
using testing_support::writeTextFile;

QStringList shownPatterns(PatternListEditor* list) {
    QStringList patterns;
    for (auto* remove : list->removeButtons())
        patterns << remove->parentWidget()->findChild<QLabel*>()->text();
    return patterns;
}

// The settings window wired to the settings state as the application wires
// them, on the config.json of a temporary HOME.
class SettingsWindowTest : public testing::Test {
protected:
    SettingsWindowTest() {
        tandrel::FileIPC().ensureDirectories();
        bindSettingsWindow(window, settings);
    }

    SettingsView& view() { return *window.view(); }
    nlohmann::json onDisk() const { return nlohmann::json::parse(readTextFile(configFile)); }

    void add(PatternList list, const QString& text) {
        auto* editor = view().patternList(list);
        QTest::keyClicks(editor->input(), text);
        QTest::mouseClick(editor->addButton(), Qt::LeftButton);
    }

    testing_support::TemporaryHome home;
    std::filesystem::path configFile = tandrel::FileIPC().configFile();
    SettingsState settings{{configFile, std::make_shared<HookInstaller>(home.path() / "no-bundled-hook"),
                            std::make_shared<XdgAutostart>(QStringLiteral("/usr/bin/quillnest")), false}};
    SettingsWindow window;
};

TEST_F(SettingsWindowTest, PatternWithSpacesIsStoredAsTypedTwiceAndRemovedTogether) {
    window.present();
    auto* allow = view().patternList(PatternList::alwaysAllow);
    EXPECT_FALSE(allow->addButton()->isEnabled());

    add(PatternList::alwaysAllow, QStringLiteral("  npm test "));
    EXPECT_TRUE(allow->input()->text().isEmpty());
    add(PatternList::alwaysAllow, QStringLiteral("  npm test "));

    const auto stored = onDisk()["alwaysAllowPatterns"];
    EXPECT_EQ(stored[stored.size() - 1], "  npm test ");
    EXPECT_EQ(stored[stored.size() - 2], "  npm test ");
    EXPECT_EQ(shownPatterns(allow).count(QStringLiteral("  npm test ")), 2);

    QTest::mouseClick(allow->removeButtons().last(), Qt::LeftButton);

    EXPECT_EQ(onDisk()["alwaysAllowPatterns"], tandrel::TandrelConfig::defaultAlwaysAllowPatterns());
    EXPECT_EQ(shownPatterns(allow).count(QStringLiteral("  npm test ")), 0);
}

// Another writer changes the file while the window is open: the next change
// in the window keeps that change and shows it.
TEST_F(SettingsWindowTest, ChangeWrittenMeanwhileSurvivesAndIsShownAfterTheNextChange) {
    window.present();
    const tandrel::ConfigFile tray(configFile);
    tray.set("hookDisabled", true);
    tray.set("alwaysAskPatterns", nlohmann::json{"terraform destroy"});

    QTest::mouseClick(view().toolSwitch(QStringLiteral("Bash")), Qt::LeftButton);

    const auto after = onDisk();
    EXPECT_EQ(after["hookDisabled"], true);
    EXPECT_EQ(after["alwaysAskPatterns"], nlohmann::json{"terraform destroy"});
    EXPECT_EQ(after["autoApproveTools"], nlohmann::json({"Read", "Glob", "Grep", "Bash"}));
    EXPECT_EQ(shownPatterns(view().patternList(PatternList::alwaysAsk)),
              QStringList{QStringLiteral("terraform destroy")});
}

TEST_F(SettingsWindowTest, ShowsTheFileAsItIsWhenShown) {
    window.present();
    window.hide();
    writeTextFile(configFile, R"({"autoApproveTools": ["Write"], "autoApproveMaxRisk": "high",
                                   "approvalTimeoutSeconds": 90.9, "requireBiometricForCritical": false})");

    window.present();

    EXPECT_TRUE(view().toolSwitch(QStringLiteral("Write"))->isChecked());
    EXPECT_FALSE(view().toolSwitch(QStringLiteral("Read"))->isChecked());
    EXPECT_EQ(view().findChild<SegmentedPicker*>(QStringLiteral("riskPicker"))->value(), QStringLiteral("high"));
    EXPECT_EQ(view().findChild<QSpinBox*>(QStringLiteral("timeout"))->value(), 90);
    EXPECT_FALSE(view().findChild<StatusRow*>(QStringLiteral("biometricRow"))->isFine());
    EXPECT_EQ(view().sections().size(), 4);
}

TEST_F(SettingsWindowTest, TimeoutEnteredIsStored) {
    window.present();
    auto* timeout = view().findChild<QSpinBox*>(QStringLiteral("timeout"));
    timeout->setFocus();
    timeout->selectAll();
    QTest::keyClicks(timeout, QStringLiteral("45"));
    QTest::keyClick(timeout, Qt::Key_Return);

    EXPECT_EQ(onDisk()["approvalTimeoutSeconds"], 45);
}

TEST_F(SettingsWindowTest, DamagedConfigIsNamedLeftAloneAndNotEditable) {
    writeTextFile(configFile, "[\"not\", \"an object\"]");

    window.present();

    auto* problem = view().findChild<QLabel*>(QStringLiteral("configProblem"));
    EXPECT_TRUE(problem->isVisible());
    EXPECT_TRUE(problem->text().contains(QString::fromStdString(configFile.string())));
    EXPECT_FALSE(view().toolSwitch(QStringLiteral("Bash"))->isEnabled());
    EXPECT_EQ(readTextFile(configFile), "[\"not\", \"an object\"]");
}

TEST_F(SettingsWindowTest, LaunchAtLoginSwitchWritesAndRemovesTheEntry) {
    window.present();
    auto* launch = view().findChild<ToggleSwitch*>(QStringLiteral("launchAtLogin"));

    QTest::mouseClick(launch, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo::exists(XdgAutostart::entryFile()));
    EXPECT_TRUE(launch->isChecked());
    QTest::mouseClick(launch, Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(XdgAutostart::entryFile()));
}

TEST(SettingsView, ThreeOfFourEventsRegisteredIsNotFine) {
    SettingsView view;
    SettingsValues values;
    values.installation.hookInstalled = true;
    values.installation.directoriesReady = true;
    values.installation.missingEvents = {"Stop"};
    values.preferredTerminal = QStringLiteral("iterm");

    view.setValues(values);

    EXPECT_FALSE(view.findChild<StatusRow*>(QStringLiteral("claudeRow"))->isFine());
    EXPECT_TRUE(view.findChild<StatusRow*>(QStringLiteral("binaryRow"))->isFine());
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("terminalCaption"))->text(),
              QStringLiteral("iTerm2 ist nicht installiert — es wird Terminal verwendet."));
}

TEST(SettingsView, RiskLimitOffersNoCritical) {
    SettingsView view;
    auto* picker = view.findChild<SegmentedPicker*>(QStringLiteral("riskPicker"));
    QSignalSpy chosen(&view, &SettingsView::maxRiskChosen);

    EXPECT_EQ(picker->button(QStringLiteral("critical")), nullptr);
    QTest::mouseClick(picker->button(QStringLiteral("medium")), Qt::LeftButton);

    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.front().front().value<tandrel::RiskLevel>(), tandrel::RiskLevel::medium);
}

} // namespace
} // namespace quillnest
