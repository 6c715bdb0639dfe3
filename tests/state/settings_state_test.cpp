#include "app_state_test_support.h"
#include "in_memory_cloud_database.h"
#include "install/hook_installer.h"
#include "platform/xdg_autostart.h"
#include "state/settings_state.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using app_state_testing::AppStateFixture;
using quillnest::AppState;
using quillnest::PatternList;
using quillnest::SettingsState;
using testing_support::readTextFile;
using testing_support::writeTextFile;

namespace {

// The settings and the tray's switches as the application runs them, on the
// real config.json of a temporary HOME.
class SettingsStateTest : public testing::Test, public AppStateFixture {
protected:
    SettingsStateTest() { writeTextFile(bundledHook, "#!/bin/sh\nexit 0\n"); }

    std::unique_ptr<AppState> startApp() {
        return std::make_unique<AppState>(dependencies(std::make_unique<cloud_testing::InMemoryCloudDatabase>()));
    }

    nlohmann::json onDisk() const { return nlohmann::json::parse(readTextFile(ipc.configFile())); }
    void writeJson(const nlohmann::json& json) const { writeTextFile(ipc.configFile(), json.dump(2)); }

    std::filesystem::path bundledHook = home.path() / "bundle" / "tandrel-hook";
    SettingsState settings{{ipc.configFile(), std::make_shared<quillnest::HookInstaller>(bundledHook),
                            std::make_shared<quillnest::XdgAutostart>(QStringLiteral("/opt/quillnest/bin/quillnest")),
                            false}};
};

TEST_F(SettingsStateTest, PatternsKeepTheirSpacesAreAddedTwiceAndRemovedTogether) {
    const auto defaults = tandrel::TandrelConfig::defaultAlwaysAllowPatterns();

    settings.addPattern(PatternList::alwaysAllow, QStringLiteral("  make test "));
    settings.addPattern(PatternList::alwaysAllow, QStringLiteral("  make test "));
    settings.addPattern(PatternList::alwaysAllow, QString());

    auto expected = defaults;
    expected.insert(expected.end(), {"  make test ", "  make test "});
    EXPECT_EQ(settings.values().config.config.alwaysAllowPatterns, expected);

    settings.removePattern(PatternList::alwaysAllow, QStringLiteral("  make test "));
    EXPECT_EQ(settings.values().config.config.alwaysAllowPatterns, defaults);
    EXPECT_EQ(settings.values().config.config.alwaysAskPatterns, tandrel::TandrelConfig::defaultAlwaysAskPatterns());
}

TEST_F(SettingsStateTest, ToolSwitchAppendsOnceAndRemovesEveryOccurrence) {
    writeJson({{"autoApproveTools", {"Bash", "Read", "Bash"}}});

    settings.setToolAutoApproved(QStringLiteral("Bash"), false);
    settings.setToolAutoApproved(QStringLiteral("Read"), true);
    settings.setToolAutoApproved(QStringLiteral("Edit"), true);

    EXPECT_EQ(onDisk()["autoApproveTools"], nlohmann::json({"Read", "Edit"}));
}

TEST_F(SettingsStateTest, TimeoutIsStoredAsTheWholeNumberEntered) {
    settings.setApprovalTimeout(900);

    EXPECT_TRUE(onDisk()["approvalTimeoutSeconds"].is_number_integer());
    EXPECT_EQ(tandrel::TandrelConfig::load(ipc.configFile()).approvalTimeoutSeconds, 900);
}

// The settings window shows a copy; the tray writes the hook switch meanwhile.
TEST_F(SettingsStateTest, HookSwitchFlippedInTheTrayWhileTheSettingsAreOpenSurvivesASettingsChange) {
    const auto app = startApp();
    const auto shown = settings.values();

    app->setHookEnabled(false);
    settings.setAutoApproveMaxRisk(tandrel::RiskLevel::medium);

    const auto config = tandrel::TandrelConfig::load(ipc.configFile());
    EXPECT_TRUE(config.hookDisabled);
    EXPECT_EQ(config.autoApproveMaxRisk, tandrel::RiskLevel::medium);
    EXPECT_FALSE(shown.config.config.hookDisabled);
}

TEST_F(SettingsStateTest, WronglyTypedValueAndUnknownKeySurviveTheSwitchAnOverrideAndASettingsChange) {
    writeJson({{"approvalTimeoutSeconds", "600"}, {"myNote", "keep me"}, {"alwaysAskPatterns", {"terraform"}}});
    const auto app = startApp();

    app->setHookEnabled(false);
    app->setSessionOverride("session-1", true);
    settings.addPattern(PatternList::alwaysAsk, QStringLiteral("kubectl"));

    const auto after = onDisk();
    EXPECT_EQ(after["approvalTimeoutSeconds"], "600");
    EXPECT_EQ(after["myNote"], "keep me");
    EXPECT_EQ(after["alwaysAskPatterns"], nlohmann::json({"terraform", "kubectl"}));
    EXPECT_EQ(after["hookDisabled"], true);
    EXPECT_EQ(after["sessionOverrides"], nlohmann::json({{"session-1", true}}));
    // The hook reads the defaults while a value is wrong, so the switch says
    // what it will do rather than what was asked.
    EXPECT_TRUE(app->hookEnabled());
    EXPECT_EQ(settings.values().config.invalidKeys, std::vector<std::string>{"approvalTimeoutSeconds"});
}

TEST_F(SettingsStateTest, DamagedConfigIsLeftUntouched) {
    const std::string damaged = "{\"hookDisabled\": true,";
    writeTextFile(ipc.configFile(), damaged);
    const auto app = startApp();

    app->setHookEnabled(false);
    app->setSessionOverride("session-1", false);
    settings.addPattern(PatternList::alwaysAsk, QStringLiteral("kubectl"));
    settings.setToolAutoApproved(QStringLiteral("Bash"), true);
    settings.repair();

    EXPECT_EQ(readTextFile(ipc.configFile()), damaged);
    EXPECT_TRUE(settings.values().config.damaged);
}

TEST_F(SettingsStateTest, SettingUpEverythingRepairsAndStartsAtLogin) {
    std::filesystem::remove_all(ipc.baseDirectory());
    EXPECT_FALSE(settings.values().installation.isReady());

    settings.setUpEverything();

    const auto values = settings.values();
    EXPECT_TRUE(values.installation.isReady());
    EXPECT_TRUE(values.launchAtLogin);
    EXPECT_TRUE(QFileInfo::exists(quillnest::XdgAutostart::entryFile()));
    ASSERT_TRUE(values.doctorReport.has_value());
    EXPECT_EQ(values.doctorReport->fixed, values.doctorReport->issues);
}

} // namespace
