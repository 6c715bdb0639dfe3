#include "hook_test.h"

#include <gmock/gmock.h>

namespace hook_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

const std::string autoApprovedRead =
    R"json({"hookSpecificOutput":{"hookEventName":"PreToolUse","permissionDecision":"allow",)json"
    R"json("permissionDecisionReason":"Auto-approved (risk: low)"}})json";

std::string readEvent(const std::string& sessionId) {
    return nlohmann::json{{"session_id", sessionId},
                          {"hook_event_name", "PreToolUse"},
                          {"tool_name", "Read"},
                          {"tool_input", {{"file_path", "/etc/hosts"}}}}
        .dump();
}

std::string deeplyNested(int levels) {
    return R"({"session_id":"s","hook_event_name":"PreToolUse","tool_input":{"a":)" + std::string(levels, '[') +
           std::string(levels, ']') + "}}";
}

using HookEntry = HookTest;

TEST_F(HookEntry, EmptyInputIsReportedWithoutAuditLine) {
    const auto result = run("");

    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, "No input received on stdin\n");
    EXPECT_THAT(result.standardOutput, IsEmpty());
    EXPECT_THAT(auditMessages(), IsEmpty());
    EXPECT_TRUE(std::filesystem::is_directory(ipc.sessionsDirectory()));
}

struct MalformedInput {
    const char* name;
    std::string bytes;

    friend void PrintTo(const MalformedInput& row, std::ostream* out) { *out << row.name; }
};

class MalformedInputTest : public HookTest, public ::testing::WithParamInterface<MalformedInput> {};

TEST_P(MalformedInputTest, FailsWithStatusOneAndAnAuditLine) {
    const auto result = run(GetParam().bytes);

    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_THAT(result.standardOutput, IsEmpty());
    EXPECT_THAT(result.standardError, StartsWith("tandrel-hook error: "));
    EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1);
    EXPECT_TRUE(result.standardError.ends_with("\n"));
    const auto messages = auditMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_THAT(messages[0], StartsWith("HOOK ERROR: "));
    EXPECT_THAT(leftoverFiles(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, MalformedInputTest,
    ::testing::Values(MalformedInput{"NotJson", "this is not json"},
                      MalformedInput{"Truncated", R"({"session_id":"s","hook_event_name":"Stop")"},
                      MalformedInput{"Array", R"(["Stop"])"},
                      MalformedInput{"MissingSessionId", R"({"hook_event_name":"Stop"})"},
                      MalformedInput{"MissingEventName", R"({"session_id":"s"})"},
                      MalformedInput{"NumericSessionId", R"({"session_id":7,"hook_event_name":"Stop"})"},
                      MalformedInput{"NumericCwd", R"({"session_id":"s","hook_event_name":"Stop","cwd":1})"},
                      MalformedInput{"TextualStopFlag",
                                     R"({"session_id":"s","hook_event_name":"Stop","stop_hook_active":"true"})"},
                      MalformedInput{"ToolInputArrayOfAnotherEvent",
                                     R"({"session_id":"s","hook_event_name":"PermissionRequest","tool_input":[1]})"},
                      MalformedInput{"InvalidUtf8", "{\"session_id\":\"\xc3\x28\",\"hook_event_name\":\"Stop\"}"}),
    [](const auto& info) { return info.param.name; });

class UndecodableToolCallTest : public HookTest, public ::testing::WithParamInterface<MalformedInput> {};

// Status 1 would leave the call to the agent's own rules, which may run it.
TEST_P(UndecodableToolCallTest, IsBlockedWithOneLine) {
    const auto result = run(GetParam().bytes);

    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_THAT(result.standardOutput, IsEmpty());
    EXPECT_THAT(result.standardError, StartsWith("tandrel-hook error: "));
    EXPECT_THAT(result.standardError, EndsWith(" — blocked\n"));
    EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1);
    const auto messages = auditMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_THAT(messages[0], StartsWith("HOOK ERROR: "));
    EXPECT_THAT(leftoverFiles(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, UndecodableToolCallTest,
    ::testing::Values(
        MalformedInput{"ToolInputArray", R"({"session_id":"s","hook_event_name":"PreToolUse","tool_input":[1]})"},
        MalformedInput{"MissingSessionId", R"({"hook_event_name" : "PreToolUse","tool_name":"Bash"})"},
        MalformedInput{"NumberBeyondDouble",
                       R"({"session_id":"s","hook_event_name":"PreToolUse","tool_input":{"n":1e999}})"},
        MalformedInput{"NestedHundredThousandLevels", deeplyNested(100000)},
        MalformedInput{"InvalidUtf8InCommand",
                       "{\"session_id\":\"s\",\"hook_event_name\":\"PreToolUse\",\"tool_name\":\"Bash\","
                       "\"tool_input\":{\"command\":\"rm -rf \xff\"}}"},
        MalformedInput{"InvalidUtf8BeforeTheName",
                       "{\"cwd\":\"\xff\",\"session_id\":\"s\",\"hook_event_name\":\"PreToolUse\"}"},
        MalformedInput{"Truncated", R"({"session_id":"s","hook_event_name":"PreToolUse","tool_input":{"command":"l)"}),
    [](const auto& info) { return info.param.name; });

// The parser's message quotes the text it read, which may be the whole event.
TEST_F(HookEntry, ErrorLinesOfAHugeEventAreShortAndValidUtf8) {
    const std::string command(10 * 1024 * 1024, 'x');
    const auto result =
        run(R"({"session_id":"s","hook_event_name":"PreToolUse","tool_input":{"command":")" + command + "\xff\"}}");

    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_LT(result.standardError.size(), 1000u);
    EXPECT_NO_THROW(static_cast<void>(nlohmann::json(result.standardError).dump()));
    const auto log = testing_support::readTextFile(ipc.logFile());
    EXPECT_LT(log.size(), 1000u);
    EXPECT_NO_THROW(static_cast<void>(nlohmann::json(log).dump()));
}

TEST_F(HookEntry, MalformedInputFailsEvenWhenTheHookIsDisabled) {
    writeConfig({{"hookDisabled", true}});
    std::filesystem::remove_all(ipc.pendingDirectory());

    const auto result = run("{");

    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_THAT(result.standardError, StartsWith("tandrel-hook error: "));
    EXPECT_TRUE(std::filesystem::is_directory(ipc.pendingDirectory()));
}

TEST_F(HookEntry, EventsOutsideTheFourAreIgnoredSilently) {
    for (const auto* name : {"Notification", "PostToolUse", "pretooluse", "STOP", ""}) {
        SCOPED_TRACE(name);
        const auto result = run(event(name, {{"tool_name", "Write"}, {"tool_input", {{"file_path", "/x"}}}}));

        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_THAT(result.standardOutput, IsEmpty());
        EXPECT_THAT(result.standardError, IsEmpty());
    }
    EXPECT_THAT(auditMessages(), IsEmpty());
}

TEST_F(HookEntry, DisabledHookLetsEveryEventPassSilently) {
    writeConfig({{"hookDisabled", true}, {"approvalTimeoutSeconds", 0}});
    for (const auto* name : {"PreToolUse.Write", "PreToolUse.Bash", "PermissionRequest.Bash", "Stop", "Elicitation"}) {
        SCOPED_TRACE(name);
        const auto result = run(agentEvent(name));

        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_THAT(result.standardOutput, IsEmpty());
        EXPECT_THAT(result.standardError, IsEmpty());
    }
    EXPECT_THAT(auditMessages(), IsEmpty());
    EXPECT_THAT(leftoverFiles(), IsEmpty());
}

TEST_F(HookEntry, SessionOverridesWinOverTheGlobalSwitch) {
    writeConfig({{"hookDisabled", true}, {"sessionOverrides", {{"watched", true}}}});
    EXPECT_EQ(run(readEvent("watched")).standardOutput, autoApprovedRead);
    EXPECT_THAT(run(readEvent("other")).standardOutput, IsEmpty());

    writeConfig({{"hookDisabled", false}, {"sessionOverrides", {{"quiet", false}}}});
    const auto quiet = run(readEvent("quiet"));
    EXPECT_EQ(quiet.exitStatus, 0);
    EXPECT_THAT(quiet.standardOutput, IsEmpty());
    EXPECT_EQ(run(readEvent("other")).standardOutput, autoApprovedRead);
}

TEST_F(HookEntry, InvalidConfigurationFallsBackToTheDefaults) {
    testing_support::writeTextFile(ipc.configFile(), R"({"hookDisabled": true, "autoApproveMaxRisk": "none"})");

    const auto result = run(readEvent("s"));

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, autoApprovedRead);
}

TEST_F(HookEntry, BaseDirectoryThatCannotBeCreatedFailsBeforeReadingInput) {
    std::filesystem::remove_all(ipc.baseDirectory());
    testing_support::writeTextFile(ipc.baseDirectory(), "a plain file");

    const auto result = run(agentEvent("PreToolUse.Write"));

    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_THAT(result.standardOutput, IsEmpty());
    EXPECT_THAT(result.standardError, StartsWith("tandrel-hook error: "));
    EXPECT_THAT(result.standardError, HasSubstr("Not a directory"));
    EXPECT_EQ(testing_support::readTextFile(ipc.baseDirectory()), "a plain file");
}

TEST_F(HookEntry, CreatesThePrivateDirectoryTree) {
    std::filesystem::remove_all(ipc.baseDirectory());

    run(readEvent("s"));

    for (const auto& directory :
         {ipc.baseDirectory(), ipc.pendingDirectory(), ipc.responsesDirectory(), ipc.sessionsDirectory()}) {
        SCOPED_TRACE(directory);
        EXPECT_EQ(std::filesystem::status(directory).permissions(), std::filesystem::perms::owner_all);
    }
    EXPECT_THAT(auditMessages(), ElementsAre("AUTO-APPROVE: Read (risk: low)"));
}

} // namespace
} // namespace hook_testing
