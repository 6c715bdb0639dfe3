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

struct EscapedCommand {
    const char* name;
    std::string escaped; // as it stands between the quotes of the JSON text
    std::string decoded;

    friend void PrintTo(const EscapedCommand& row, std::ostream* out) { *out << row.name; }
};

class LoneSurrogateTest : public testing::TestWithParam<EscapedCommand> {};

// JavaScript writes a string cut inside a surrogate pair with a lone
// surrogate escape; the event still decodes, with U+FFFD in its place.
TEST_P(LoneSurrogateTest, DecodesAsReplacementCharacter) {
    const auto input =
        HookInput::decode(R"({"session_id":"s","hook_event_name":"PreToolUse","tool_input":{"command":")" +
                          GetParam().escaped + R"("}})");
    ASSERT_TRUE(input.toolInput);
    EXPECT_EQ(tandrel::stringEntry(*input.toolInput, "command"), GetParam().decoded);
}

INSTANTIATE_TEST_SUITE_P(Escapes, LoneSurrogateTest,
                         testing::Values(EscapedCommand{"loneHigh", R"(rm x\ud800)", "rm x\uFFFD"},
                                         EscapedCommand{"loneLowUpperCase", R"(\uDC00ls)", "\uFFFDls"},
                                         EscapedCommand{"highBeforeOrdinaryEscape", R"(\ud83d\u0041)", "\uFFFDA"},
                                         EscapedCommand{"twoHighs", R"(\ud83d\ud83d\ude00)", "\uFFFD\U0001F600"},
                                         EscapedCommand{"pairStaysWhole", R"(\ud83d\ude00)", "\U0001F600"},
                                         EscapedCommand{"escapedBackslashBeforeText", R"(\\ud800)", "\\ud800"},
                                         EscapedCommand{"highAtTheEnd", R"(a\udbff)", "a\uFFFD"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HookInput, LoneSurrogateInAKeyDecodesToo) {
    const auto input = HookInput::decode(R"({"session_id":"s","hook_event_name":"X","tool_input":{"k\udfff":1}})");
    ASSERT_TRUE(input.toolInput);
    EXPECT_EQ(input.toolInput->count("k\uFFFD"), 1u);
}

TEST(HookEventType, OnlyTheFourExactNames) {
    EXPECT_EQ(tandrel::hookEventTypeFromRaw("PermissionRequest"), tandrel::HookEventType::permissionRequest);
    EXPECT_EQ(tandrel::rawValue(tandrel::HookEventType::elicitation), "Elicitation");
    EXPECT_FALSE(tandrel::hookEventTypeFromRaw("pretooluse"));
    EXPECT_FALSE(tandrel::hookEventTypeFromRaw("Notification"));
}

} // namespace
