#include "tandrel/decoding_error.h"
#include "tandrel/hook_event_type.h"
#include "tandrel/hook_input.h"
#include "temporary_home.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using tandrel::HookInput;

namespace {

TEST(HookInput, MinimalStopEventHasEveryOptionalFieldAbsent) {
    const auto input = HookInput::decode(R"({"session_id": "s", "hook_event_name": "Stop"})");
    EXPECT_EQ(input.sessionId, "s");
    EXPECT_EQ(input.hookEventName, "Stop");
    EXPECT_EQ(input, (HookInput{.sessionId = "s", .hookEventName = "Stop"}));
}

TEST(HookInput, NullReadsAsAbsentAndEmptyToolInputAsPresent) {
    const auto input = HookInput::decode(
        R"({"session_id": "s", "hook_event_name": "PreToolUse", "cwd": null, "tool_input": {}, "stop_hook_active": null})");
    EXPECT_FALSE(input.cwd);
    EXPECT_FALSE(input.stopHookActive);
    ASSERT_TRUE(input.toolInput);
    EXPECT_TRUE(input.toolInput->empty());

    const auto withNullInput =
        HookInput::decode(R"({"session_id": "s", "hook_event_name": "PreToolUse", "tool_input": null})");
    EXPECT_FALSE(withNullInput.toolInput);
}

struct RejectedCase {
    const char* name;
    const char* json;
};

class HookInputRejects : public testing::TestWithParam<RejectedCase> {};

TEST_P(HookInputRejects, TheWholeEvent) {
    EXPECT_THROW(HookInput::decode(GetParam().json), tandrel::DecodingError);
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, HookInputRejects,
    testing::Values(
        RejectedCase{"notJson", "not json"}, RejectedCase{"empty", ""}, RejectedCase{"array", "[]"},
        RejectedCase{"missingSession", R"({"hook_event_name": "Stop"})"},
        RejectedCase{"missingEvent", R"({"session_id": "s"})"},
        RejectedCase{"nullSession", R"({"session_id": null, "hook_event_name": "Stop"})"},
        RejectedCase{"numericSession", R"({"session_id": 7, "hook_event_name": "Stop"})"},
        RejectedCase{"numericCwd", R"({"session_id": "s", "hook_event_name": "Stop", "cwd": 1})"},
        RejectedCase{"stringStopFlag", R"({"session_id": "s", "hook_event_name": "Stop", "stop_hook_active": "true"})"},
        RejectedCase{"arrayToolInput", R"({"session_id": "s", "hook_event_name": "Stop", "tool_input": [1]})"},
        RejectedCase{"invalidUtf8", "{\"session_id\": \"\xff\", \"hook_event_name\": \"Stop\"}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HookInput, EveryRealAgentEventDecodesAndIgnoresUnknownKeys) {
    const std::filesystem::path events = std::filesystem::path(QUILLNEST_TEST_DATA_DIR) / "agent-events";
    int decoded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(events)) {
        SCOPED_TRACE(entry.path().filename().string());
        const auto input = HookInput::decode(testing_support::readTextFile(entry.path()));
        EXPECT_TRUE(tandrel::hookEventTypeFromRaw(input.hookEventName));
        EXPECT_FALSE(input.sessionId.empty());
        ++decoded;
    }
    EXPECT_GT(decoded, 0);
}

TEST(HookInput, RealPreToolUseEventCarriesItsToolFields) {
    const auto input = HookInput::decode(testing_support::readTextFile(std::filesystem::path(QUILLNEST_TEST_DATA_DIR) /
                                                                       "agent-events" / "PreToolUse.Bash.json"));
    EXPECT_EQ(input.toolName, "Bash");
    EXPECT_EQ(input.toolUseId, "toolu_fake_6949_1");
    EXPECT_EQ(tandrel::stringEntry(*input.toolInput, "command"), "echo hello > out.txt");
    EXPECT_EQ(input.permissionMode, "default");
}

TEST(HookInput, EncodingWritesOnlyPresentFieldsAndDecodesBack) {
    const HookInput input{.sessionId = "s",
                          .cwd = "/tmp",
                          .hookEventName = "Elicitation",
                          .stopHookActive = false,
                          .mcpServerName = "srv"};
    const auto json = input.toJson();
    EXPECT_EQ(json.size(), 5u);
    EXPECT_EQ(HookInput::fromJson(json), input);
}

TEST(HookEventType, OnlyTheFourExactNames) {
    EXPECT_EQ(tandrel::hookEventTypeFromRaw("PermissionRequest"), tandrel::HookEventType::permissionRequest);
    EXPECT_EQ(tandrel::rawValue(tandrel::HookEventType::elicitation), "Elicitation");
    EXPECT_FALSE(tandrel::hookEventTypeFromRaw("pretooluse"));
    EXPECT_FALSE(tandrel::hookEventTypeFromRaw("Notification"));
}

} // namespace
