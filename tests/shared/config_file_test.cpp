#include "tandrel/config_file.h"
#include "temporary_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using testing_support::readTextFile;
using testing_support::writeTextFile;

namespace {

// A file as a user may leave it: one value of the wrong type (the hook then
// reads the defaults for everything), a key this version does not know, an
// override that is not a boolean, and patterns of their own.
const nlohmann::json handEdited = {
    {"approvalTimeoutSeconds", "600"},
    {"myNote", {{"keep", true}, {"ratio", 0.1}}},
    {"alwaysAllowPatterns", {"make test", "  spaced  "}},
    {"autoApproveTools", {"Read"}},
    {"sessionOverrides", {{"other-session", "yes"}, {"session-b", false}}},
};

struct ChangeCase {
    const char* name;
    std::function<bool(const tandrel::ConfigFile&)> change;
    const char* changedKey;
    nlohmann::json expectedValue;
};

class ConfigFileChange : public testing::TestWithParam<ChangeCase> {
protected:
    testing_support::TemporaryHome home;
    tandrel::ConfigFile file{home.path() / "config.json"};

    nlohmann::json onDisk() const { return nlohmann::json::parse(readTextFile(file.path())); }
};

// Each change writes its one key and keeps every other key and value as
// the file held them, wrongly typed and unknown ones included.
TEST_P(ConfigFileChange, ChangesOneKeyAndKeepsEveryOther) {
    writeTextFile(file.path(), handEdited.dump(2));

    EXPECT_TRUE(GetParam().change(file));

    auto after = onDisk();
    EXPECT_EQ(after[GetParam().changedKey], GetParam().expectedValue);
    auto expectedRest = handEdited;
    expectedRest.erase(GetParam().changedKey);
    after.erase(GetParam().changedKey);
    EXPECT_EQ(after, expectedRest);
}

INSTANTIATE_TEST_SUITE_P(
    ConfigFile, ConfigFileChange,
    testing::Values(
        ChangeCase{"HookSwitch", [](const auto& f) { return f.set("hookDisabled", true); }, "hookDisabled", true},
        ChangeCase{"SessionOverride",
                   [](const auto& f) { return f.setSessionOverride("session-a", true); },
                   "sessionOverrides",
                   {{"other-session", "yes"}, {"session-a", true}, {"session-b", false}}},
        ChangeCase{"OverrideRemoved",
                   [](const auto& f) { return f.setSessionOverride("session-b", std::nullopt); },
                   "sessionOverrides",
                   {{"other-session", "yes"}}},
        ChangeCase{"OverridesPruned",
                   [](const auto& f) {
                       return f.removeSessionOverrides([](const std::string& id) { return id == "other-session"; }) ==
                              std::vector<std::string>{"other-session"};
                   },
                   "sessionOverrides",
                   {{"session-b", false}}},
        ChangeCase{"PatternAddedToTheListOnDisk",
                   [](const auto& f) {
                       return f.set("alwaysAllowPatterns", [](const tandrel::TandrelConfig& current) {
                           auto patterns = current.alwaysAllowPatterns;
                           patterns.push_back("ls");
                           return patterns;
                       });
                   },
                   "alwaysAllowPatterns",
                   {"make test", "  spaced  ", "ls"}},
        ChangeCase{"WrongValueReplacedWhenItIsTheOneChanged",
                   [](const auto& f) { return f.set("approvalTimeoutSeconds", 900); }, "approvalTimeoutSeconds", 900}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

class ConfigFileTest : public testing::Test {
protected:
    testing_support::TemporaryHome home;
    tandrel::ConfigFile file{home.path() / "config.json"};
};

TEST_F(ConfigFileTest, ReadsEveryKeyOnItsOwn) {
    writeTextFile(file.path(), handEdited.dump());

    const auto contents = file.read();

    EXPECT_TRUE(contents.exists);
    EXPECT_FALSE(contents.damaged);
    EXPECT_EQ(contents.invalidKeys, (std::vector<std::string>{"approvalTimeoutSeconds", "sessionOverrides"}));
    EXPECT_EQ(contents.config.alwaysAllowPatterns, (std::vector<std::string>{"make test", "  spaced  "}));
    EXPECT_EQ(contents.config.autoApproveTools, std::vector<std::string>{"Read"});
    EXPECT_EQ(contents.config.approvalTimeoutSeconds, 300) << "the default stands in for the wrong value";
    EXPECT_EQ(tandrel::TandrelConfig::load(file.path()), tandrel::TandrelConfig()) << "the hook's reading is unchanged";
}

// A file that is not a JSON object is left byte for byte, and every change says so.
TEST_F(ConfigFileTest, DamagedFileIsLeftUntouched) {
    for (const std::string damaged : {"[1, 2]", "{\"hookDisabled\": tru", "\"text\"", ""}) {
        writeTextFile(file.path(), damaged);

        EXPECT_FALSE(file.set("hookDisabled", true)) << damaged;
        EXPECT_FALSE(file.setSessionOverride("s", false)) << damaged;
        file.createIfMissing({});

        EXPECT_EQ(readTextFile(file.path()), damaged);
        EXPECT_TRUE(file.read().damaged) << damaged;
    }
}

TEST_F(ConfigFileTest, MissingFileStartsFromTheDefaults) {
    EXPECT_FALSE(file.read().exists);
    file.set("hookDisabled", false);
    file.setSessionOverride("absent", std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(file.path())) << "a change to what the hook reads anyway writes nothing";

    EXPECT_TRUE(file.set("hookDisabled", true));

    auto expected = tandrel::TandrelConfig();
    expected.hookDisabled = true;
    EXPECT_EQ(tandrel::TandrelConfig::load(file.path()), expected);
}

TEST_F(ConfigFileTest, ChangeToTheSameValueKeepsTheUsersLayout) {
    const std::string compact = R"({"hookDisabled":true,"zeta":1})";
    writeTextFile(file.path(), compact);

    file.set("hookDisabled", true);
    file.setSessionOverride("absent", std::nullopt);
    file.createIfMissing({});

    EXPECT_EQ(readTextFile(file.path()), compact);
}

} // namespace
