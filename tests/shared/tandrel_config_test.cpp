#include "tandrel/file_ipc.h"
#include "tandrel/tandrel_config.h"
#include "temporary_home.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using tandrel::TandrelConfig;

namespace {

class Config : public testing::Test {
protected:
    testing_support::TemporaryHome home;
    tandrel::FileIPC ipc;

    void writeConfig(const std::string& text) { testing_support::writeTextFile(ipc.configFile(), text); }
};

TEST_F(Config, MissingFileGivesTheDefaults) {
    const auto config = TandrelConfig::load();
    EXPECT_EQ(config, TandrelConfig{});
    EXPECT_EQ(config.approvalTimeoutSeconds, 300);
    EXPECT_EQ(config.pollIntervalMs, 250u);
    EXPECT_EQ(config.autoApproveMaxRisk, tandrel::RiskLevel::low);
    EXPECT_EQ(config.autoApproveTools, (std::vector<std::string>{"Read", "Glob", "Grep"}));
    EXPECT_EQ(config.alwaysAskPatterns.size(), 8u);
    EXPECT_EQ(config.alwaysAskPatterns[1], "rm\t");
    EXPECT_EQ(config.alwaysAllowPatterns.size(), 7u);
    EXPECT_TRUE(config.requireBiometricForCritical);
}

TEST_F(Config, KeysAreIndependentAndUnknownKeysIgnored) {
    writeConfig(
        R"({"hookDisabled": true, "somethingNew": [1, 2], "pollIntervalMs": null, "approvalTimeoutSeconds": 2.5})");
    const auto config = TandrelConfig::load();
    EXPECT_TRUE(config.hookDisabled);
    EXPECT_EQ(config.approvalTimeoutSeconds, 2.5);
    EXPECT_EQ(config.pollIntervalMs, 250u);
    EXPECT_EQ(config.alwaysAllowPatterns, TandrelConfig::defaultAlwaysAllowPatterns());
}

struct SpoiledCase {
    const char* name;
    const char* json;
};

class ConfigSpoiledByOneValue : public Config, public testing::WithParamInterface<SpoiledCase> {};

TEST_P(ConfigSpoiledByOneValue, FallsBackToAllDefaults) {
    writeConfig(GetParam().json);
    EXPECT_EQ(TandrelConfig::load(), TandrelConfig{});
}

INSTANTIATE_TEST_SUITE_P(
    Whole, ConfigSpoiledByOneValue,
    testing::Values(SpoiledCase{"notJson", "hookDisabled = true"}, SpoiledCase{"array", "[]"},
                    SpoiledCase{"unknownRisk", R"({"hookDisabled": true, "autoApproveMaxRisk": "severe"})"},
                    SpoiledCase{"negativePoll", R"({"hookDisabled": true, "pollIntervalMs": -1})"},
                    SpoiledCase{"fractionalPoll", R"({"hookDisabled": true, "pollIntervalMs": 2.5})"},
                    SpoiledCase{"hugePoll", R"({"hookDisabled": true, "pollIntervalMs": 4294967296})"},
                    SpoiledCase{"textTimeout", R"({"hookDisabled": true, "approvalTimeoutSeconds": "300"})"},
                    SpoiledCase{"numberInPatterns", R"({"hookDisabled": true, "alwaysAskPatterns": ["rm ", 1]})"},
                    SpoiledCase{"textOverride", R"({"hookDisabled": true, "sessionOverrides": {"s": "yes"}})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Config, LargestPollIntervalIsAccepted) {
    writeConfig(R"({"pollIntervalMs": 4294967295})");
    EXPECT_EQ(TandrelConfig::load().pollIntervalMs, 4294967295u);
}

TEST_F(Config, SessionOverrideWinsOverTheGlobalSwitch) {
    TandrelConfig config;
    config.hookDisabled = true;
    config.sessionOverrides = {{"on", true}, {"off", false}};
    EXPECT_TRUE(config.isHookEnabled("on"));
    EXPECT_FALSE(config.isHookEnabled("other"));

    config.hookDisabled = false;
    EXPECT_FALSE(config.isHookEnabled("off"));
    EXPECT_TRUE(config.isHookEnabled("other"));
}

TEST_F(Config, SaveWritesSortedKeysPrivatelyAndLoadsBackEqual) {
    ipc.ensureDirectories();
    TandrelConfig config;
    config.autoApproveMaxRisk = tandrel::RiskLevel::medium;
    config.sessionOverrides = {{"abc", false}};
    config.approvalTimeoutSeconds = 12.5;
    config.save();

    EXPECT_EQ(TandrelConfig::load(), config);
    const auto text = testing_support::readTextFile(ipc.configFile());
    const char* keys[] = {
        "alwaysAllowPatterns", "alwaysAskPatterns", "approvalTimeoutSeconds", "autoApproveMaxRisk",
        "autoApproveTools",    "hookDisabled",      "pollIntervalMs",         "requireBiometricForCritical",
        "sessionOverrides"};
    for (std::size_t i = 1; i < std::size(keys); ++i)
        EXPECT_LT(text.find(keys[i - 1]), text.find(keys[i])) << keys[i];

    struct stat info {};
    ASSERT_EQ(stat(ipc.configFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(Config, SaveWithoutDirectoryFailsAndCreatesNothing) {
    EXPECT_THROW(TandrelConfig{}.save(), std::system_error);
    EXPECT_FALSE(std::filesystem::exists(ipc.baseDirectory()));
}

} // namespace
