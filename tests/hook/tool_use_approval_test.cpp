#include "hook_test.h"
#include "responder.h"
#include "tandrel/risk_classifier.h"

#include <gmock/gmock.h>

namespace hook_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

std::string allowAnswer(const std::string& reason) {
    return nlohmann::json{
        {"hookSpecificOutput",
         {{"hookEventName", "PreToolUse"}, {"permissionDecision", "allow"}, {"permissionDecisionReason", reason}}}}
        .dump();
}

std::string toolCall(const std::string& toolName, const nlohmann::json& toolInput) {
    return event("PreToolUse", {{"tool_name", toolName}, {"tool_input", toolInput}, {"tool_use_id", "toolu_1"}});
}

std::string bash(const std::string& command) {
    return toolCall("Bash", {{"command", command}});
}

struct AutoApproval {
    const char* name;
    nlohmann::json config;
    std::string input;
    std::string toolName;
    std::string risk;

    friend void PrintTo(const AutoApproval& row, std::ostream* out) { *out << row.name; }
};

class AutoApprovalTest : public HookTest, public ::testing::WithParamInterface<AutoApproval> {};

TEST_P(AutoApprovalTest, AnswersAtOnceWithoutAPendingRequest) {
    const auto& row = GetParam();
    writeConfig(row.config);
    const Responder responder(ipc, approveAs("laptop"));

    const auto result = run(row.input);

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, allowAnswer("Auto-approved (risk: " + row.risk + ")"));
    EXPECT_THAT(result.standardError, IsEmpty());
    EXPECT_THAT(auditMessages(), ElementsAre("AUTO-APPROVE: " + row.toolName + " (risk: " + row.risk + ")"));
    EXPECT_THAT(responder.requests(), IsEmpty());
    EXPECT_THAT(leftoverFiles(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Rules, AutoApprovalTest,
    ::testing::Values(AutoApproval{"ReadByDefault", {}, toolCall("Read", {{"file_path", "/etc/hosts"}}), "Read", "low"},
                      AutoApproval{"GitStatusByAllowPattern", {}, bash("git status"), "Bash", "low"},
                      AutoApproval{"AllowPatternWhateverTheRisk",
                                   {{"alwaysAllowPatterns", {"pip install"}}},
                                   bash("pip install tools"),
                                   "Bash",
                                   "high"},
                      AutoApproval{"AllowPatternIgnoresLetterCase", {}, bash("GIT STATUS"), "Bash", "low"},
                      AutoApproval{"EditUpToMediumRisk",
                                   {{"autoApproveMaxRisk", "medium"}},
                                   toolCall("Edit", {{"file_path", "/home/user/src/demo/main.cpp"}}),
                                   "Edit",
                                   "medium"},
                      AutoApproval{"ToolListedForApproval",
                                   {{"autoApproveTools", {"Write"}}},
                                   agentEvent("PreToolUse.Write"),
                                   "Write",
                                   "high"},
                      AutoApproval{"EverythingUpToCritical",
                                   {{"autoApproveMaxRisk", "critical"}, {"alwaysAskPatterns", nlohmann::json::array()}},
                                   bash("sudo rm -rf /tmp/x"),
                                   "Bash",
                                   "critical"}),
    [](const auto& info) { return info.param.name; });

struct AskedCall {
    const char* name;
    nlohmann::json config;
    std::string input;
    std::string toolName;
    tandrel::RiskLevel risk;

    friend void PrintTo(const AskedCall& row, std::ostream* out) { *out << row.name; }
};

class AskedCallTest : public HookTest, public ::testing::WithParamInterface<AskedCall> {};

TEST_P(AskedCallTest, WaitsForTheUserAndAllowsWhenApproved) {
    const auto& row = GetParam();
    writeConfig(row.config);
    const Responder responder(ipc, approveAs("laptop"));

    const auto result = run(row.input);

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, allowAnswer("Approved by laptop"));
    EXPECT_THAT(result.standardError, IsEmpty());
    const auto requests = responder.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.eventType, tandrel::HookEventType::preToolUse);
    EXPECT_EQ(request.toolName, row.toolName);
    EXPECT_EQ(request.riskLevel, row.risk);
    EXPECT_EQ(request.status, tandrel::ApprovalStatus::pending);
    EXPECT_THAT(auditMessages(),
                ElementsAre("APPROVED: " + request.id.toString() + " — " + row.toolName + " by laptop"));
    EXPECT_THAT(leftoverFiles(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Rules, AskedCallTest,
    ::testing::Values(
        AskedCall{"AskPatternBeatsEveryApproval",
                  {{"autoApproveTools", {"Bash"}}, {"autoApproveMaxRisk", "critical"}},
                  bash("ls && rm build.log"),
                  "Bash",
                  tandrel::RiskLevel::medium},
        AskedCall{"WriteAboveMediumRisk",
                  {{"autoApproveMaxRisk", "medium"}},
                  agentEvent("PreToolUse.Write"),
                  "Write",
                  tandrel::RiskLevel::high},
        AskedCall{"MissingToolName",
                  {},
                  event("PreToolUse", {{"tool_input", {{"command", "ls"}}}}),
                  "Unknown",
                  tandrel::RiskLevel::medium},
        AskedCall{"EmptyAllowPatternMatchesNothing",
                  {{"alwaysAllowPatterns", {"", "  "}}},
                  bash("make test"),
                  "Bash",
                  tandrel::RiskLevel::medium},
        AskedCall{"RecordedEchoIntoAFile", {}, agentEvent("PreToolUse.Bash"), "Bash", tandrel::RiskLevel::medium},
        AskedCall{"NumericCommandSkipsThePatterns",
                  {},
                  toolCall("Bash", {{"command", 42}}),
                  "Bash",
                  tandrel::RiskLevel::high},
        AskedCall{
            "RecordedMcpTool", {}, agentEvent("PreToolUse.mcp"), "mcp__elicit__ask_user", tandrel::RiskLevel::medium}),
    [](const auto& info) { return info.param.name; });

TEST_F(HookTest, PendingRequestCarriesTheToolCall) {
    const Responder responder(ipc, approveAs("laptop"));

    run(agentEvent("PreToolUse.Write"));

    const auto requests = responder.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.sessionId, "36978dc8-3759-4965-8988-71780da80aa4");
    EXPECT_EQ(request.toolUseId, "toolu_fake_9195_1");
    EXPECT_EQ(request.workingDirectory, "/home/user/src/demo");
    EXPECT_EQ(request.transcriptPath,
              "/home/user/.claude/projects/-home-user-src-demo/36978dc8-3759-4965-8988-71780da80aa4.jsonl");
    EXPECT_EQ(request.toolInput, (tandrel::ToolInput{{"file_path", "/home/user/src/demo/notes.txt"},
                                                     {"content", "hello from the fake model\n"}}));
    EXPECT_FALSE(request.lastAssistantMessage);
    EXPECT_FALSE(request.elicitationMessage);
}

struct Denial {
    const char* name;
    std::optional<std::string> reason;
    std::string expectedReason;

    friend void PrintTo(const Denial& row, std::ostream* out) { *out << row.name; }
};

class DenialTest : public HookTest, public ::testing::WithParamInterface<Denial> {};

TEST_P(DenialTest, ToolCallIsBlockedWithTheReason) {
    const Responder responder(ipc, denyAs("laptop", GetParam().reason));

    const auto result = run(agentEvent("PreToolUse.Write"));

    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_THAT(result.standardOutput, IsEmpty());
    EXPECT_EQ(result.standardError, GetParam().expectedReason + "\n");
    ASSERT_EQ(responder.requests().size(), 1u);
    EXPECT_THAT(auditMessages(), ElementsAre("DENIED: " + responder.requests()[0].id.toString() +
                                             " — Write by laptop: " + GetParam().expectedReason));
    EXPECT_THAT(leftoverFiles(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Reasons, DenialTest,
                         ::testing::Values(Denial{"GivenReason", "Not in this repository", "Not in this repository"},
                                           Denial{"NoReason", std::nullopt, "Denied by laptop"}),
                         [](const auto& info) { return info.param.name; });

struct PermissionOutcome {
    const char* name;
    Responder::Decision decide;
    std::string answer;
    std::string outcomeAudit;

    friend void PrintTo(const PermissionOutcome& row, std::ostream* out) { *out << row.name; }
};

class PermissionRequestTest : public HookTest, public ::testing::WithParamInterface<PermissionOutcome> {};

TEST_P(PermissionRequestTest, AnswersWithTheUsersDecision) {
    writeConfig({{"autoApproveMaxRisk", "critical"}, {"autoApproveTools", {"Bash"}}});
    const Responder responder(ipc, GetParam().decide);

    const auto result = run(agentEvent("PermissionRequest.Bash"));

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, GetParam().answer);
    EXPECT_THAT(result.standardError, IsEmpty());
    const auto requests = responder.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto id = requests[0].id.toString();
    EXPECT_EQ(requests[0].eventType, tandrel::HookEventType::permissionRequest);
    EXPECT_EQ(requests[0].riskLevel, tandrel::RiskLevel::high);
    EXPECT_EQ(requests[0].toolName, "Bash");
    EXPECT_THAT(auditMessages(), ElementsAre("PERMISSION-REQUEST: " + id + " — Bash: echo hello > out.txt",
                                             GetParam().outcomeAudit + id + " by laptop"));
    EXPECT_THAT(leftoverFiles(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Decisions, PermissionRequestTest,
    ::testing::Values(
        PermissionOutcome{
            "Approved",
            [](const auto& request) {
                return tandrel::ApprovalResponse(request.id, true, "reason is not passed on", "laptop");
            },
            R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":"PermissionRequest"}})",
            "PERMISSION-GRANTED: "},
        PermissionOutcome{
            "DeniedWithReason", denyAs("laptop", "Use the build script"),
            R"({"hookSpecificOutput":{"decision":{"behavior":"deny","message":"Use the build script"},"hookEventName":"PermissionRequest"}})",
            "PERMISSION-DENIED: "},
        PermissionOutcome{
            "DeniedWithoutReason", denyAs("laptop"),
            R"({"hookSpecificOutput":{"decision":{"behavior":"deny","message":"Denied by laptop"},"hookEventName":"PermissionRequest"}})",
            "PERMISSION-DENIED: "}),
    [](const auto& info) { return info.param.name; });

TEST_F(HookTest, PermissionRequestWithoutToolIsNamedPermission) {
    const Responder responder(ipc, approveAs("laptop"));

    run(event("PermissionRequest"));

    ASSERT_EQ(responder.requests().size(), 1u);
    EXPECT_EQ(responder.requests()[0].toolName, "Permission");
    EXPECT_TRUE(responder.requests()[0].toolInput.empty());
}

TEST_F(HookTest, PendingFileThatCannotBeWrittenFailsWithStatusOne) {
    std::filesystem::remove_all(ipc.pendingDirectory());
    testing_support::writeTextFile(ipc.pendingDirectory(), "in the way");

    const auto result = run(agentEvent("PreToolUse.Write"));

    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_THAT(result.standardOutput, IsEmpty());
    EXPECT_THAT(result.standardError, StartsWith("tandrel-hook error: "));
    const auto messages = auditMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_THAT(messages[0], StartsWith("HOOK ERROR: "));
    EXPECT_EQ(testing_support::readTextFile(ipc.pendingDirectory()), "in the way");
}

TEST_F(HookTest, ZeroPollIntervalLooksContinuously) {
    writeConfig({{"pollIntervalMs", 0}});
    const Responder responder(ipc, approveAs("laptop"));

    const auto result = run(agentEvent("PreToolUse.Write"));

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, allowAnswer("Approved by laptop"));
}

} // namespace
} // namespace hook_testing
