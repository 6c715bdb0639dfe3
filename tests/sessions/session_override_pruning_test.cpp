#include "sessions/session_override_pruning.h"
#include "temporary_home.h"

#include <gtest/gtest.h>

namespace quillnest {
namespace {

using testing_support::readTextFile;
using testing_support::writeTextFile;

class OverridePruning : public testing::Test {
protected:
    testing_support::TemporaryHome home;
    const std::filesystem::path config = home.path() / "config.json";
};

TEST_F(OverridePruning, RemovesOnlyTheOverridesOfSessionsNotKeptAndKeepsEverythingElse) {
    writeTextFile(config, R"({"approvalTimeoutSeconds": "600", "mine": [1, 2.5],
                              "sessionOverrides": {"gone": false, "kept": true, "also-gone": 1}})");

    EXPECT_EQ(pruneSessionOverrides(config, {"kept", "other"}), (std::vector<std::string>{"also-gone", "gone"}));
    EXPECT_EQ(readTextFile(config), "{\n"
                                    "  \"approvalTimeoutSeconds\": \"600\",\n"
                                    "  \"mine\": [\n    1,\n    2.5\n  ],\n"
                                    "  \"sessionOverrides\": {\n    \"kept\": true\n  }\n"
                                    "}");
}

struct UntouchedConfig {
    const char* name;
    const char* contents;
};

class ConfigLeftAlone : public OverridePruning, public testing::WithParamInterface<UntouchedConfig> {};

TEST_P(ConfigLeftAlone, WhenThereIsNothingToPrune) {
    writeTextFile(config, GetParam().contents);
    EXPECT_TRUE(pruneSessionOverrides(config, {"kept"}).empty());
    EXPECT_EQ(readTextFile(config), GetParam().contents);
}

INSTANTIATE_TEST_SUITE_P(Configs, ConfigLeftAlone,
                         testing::Values(UntouchedConfig{"AllKept", R"({"sessionOverrides": {"kept": true}})"},
                                         UntouchedConfig{"NoOverrides", R"({"hookDisabled": true})"},
                                         UntouchedConfig{"OverridesNotAnObject", R"({"sessionOverrides": ["gone"]})"},
                                         UntouchedConfig{"NotAnObject", R"(["sessionOverrides"])"},
                                         UntouchedConfig{"Damaged", R"({"sessionOverrides": {"gone": true)"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OverridePruning, AMissingConfigStaysMissing) {
    EXPECT_TRUE(pruneSessionOverrides(config, {}).empty());
    EXPECT_FALSE(std::filesystem::exists(config));
}

} // namespace
} // namespace quillnest
