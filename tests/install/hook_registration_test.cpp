#include "install/hook_installer.h"
#include "install/installer_error.h"
#include "temporary_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using quillnest::HookInstaller;
using testing_support::readTextFile;
using testing_support::writeTextFile;

struct SettingsCase {
    const char* name;
    std::string settings;
    bool registers;
};

class SettingsShapes : public testing::TestWithParam<SettingsCase> {
protected:
    testing_support::TemporaryHome home;
};

// Settings the installer can extend get every event registered; any other
// shape is refused and the file keeps every byte.
TEST_P(SettingsShapes, RegistersOrLeavesTheFileAlone) {
    const auto file = HookInstaller::claudeSettings();
    writeTextFile(file, GetParam().settings);

    if (GetParam().registers) {
        HookInstaller::registerHooks();
        for (const char* event : {"PreToolUse", "PermissionRequest", "Stop", "Elicitation"})
            EXPECT_TRUE(HookInstaller::isEventRegistered(event)) << event;
    } else {
        EXPECT_THROW(HookInstaller::registerHooks(), quillnest::SettingsFileError);
        EXPECT_EQ(readTextFile(file), GetParam().settings);
        EXPECT_FALSE(HookInstaller::isEventRegistered("Stop"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    HookInstaller, SettingsShapes,
    testing::Values(SettingsCase{"EmptyObject", "{}", true}, SettingsCase{"BlankFile", " \n", true},
                    SettingsCase{"NullHooks", R"({"hooks": null})", true},
                    SettingsCase{"NullEvent", R"({"hooks": {"Stop": null}})", true},
                    SettingsCase{"EmptyEvent", R"({"hooks": {"Stop": []}})", true},
                    SettingsCase{"NotJson", "theme = dark", false}, SettingsCase{"Array", "[]", false},
                    SettingsCase{"String", R"("hooks")", false},
                    SettingsCase{"HooksNotAnObject", R"({"hooks": ["Stop"]})", false},
                    SettingsCase{"EventNotAnArray", R"({"hooks": {"Stop": {"matcher": ""}}})", false},
                    SettingsCase{"EventWithAStrayValue", R"({"hooks": {"Stop": [{"hooks": []}, "lint"]}})", false},
                    SettingsCase{"InvalidUtf8", "{\"theme\": \"\xff\"}", false},
                    SettingsCase{"NestedTooDeeply",
                                 R"({"theme": )" + std::string(100000, '[') + std::string(100000, ']') + "}", false}),
    [](const testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

} // namespace
