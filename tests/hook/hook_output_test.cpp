#include "hook_output.h"
#include "hook_test.h"
#include "responder.h"
#include "tandrel/decoding_error.h"

namespace hook_testing {
namespace {

using namespace TandrelHook;

nlohmann::json answerOf(const HookResult& result) {
    EXPECT_EQ(result.exitStatus, 0);
    return nlohmann::json::parse(result.standardOutput);
}

using HookAnswers = HookTest;

TEST_F(HookAnswers, ReadBackIntoTheirRecords) {
    const auto allow = HookOutputWrapper::fromJson(
        answerOf(run(event("PreToolUse", {{"tool_name", "Bash"}, {"tool_input", {{"command", "git status"}}}}))));
    EXPECT_EQ(allow.hookSpecificOutput.hookEventName, "PreToolUse");
    EXPECT_EQ(allow.hookSpecificOutput.permissionDecision, "allow");
    EXPECT_EQ(allow.hookSpecificOutput.permissionDecisionReason, "Auto-approved (risk: low)");

    {
        const Responder responder(ipc, approveAs("laptop"));
        const auto granted = PermissionRequestOutput::fromJson(answerOf(run(agentEvent("PermissionRequest.Bash"))));
        EXPECT_EQ(granted.hookSpecificOutput.hookEventName, "PermissionRequest");
        EXPECT_EQ(granted.hookSpecificOutput.decision.behavior, "allow");
        EXPECT_FALSE(granted.hookSpecificOutput.decision.message);
    }
    {
        const Responder responder(ipc, denyAs("laptop", "Keep going"));
        const auto stop = StopOutput::fromJson(answerOf(run(agentEvent("Stop"))));
        EXPECT_EQ(stop.decision, "block");
        EXPECT_EQ(stop.reason, "Keep going");

        const auto declined = ElicitationOutput::fromJson(answerOf(run(agentEvent("Elicitation"))));
        EXPECT_EQ(declined.hookSpecificOutput.hookEventName, "Elicitation");
        EXPECT_EQ(declined.hookSpecificOutput.action, "decline");
    }
}

TEST(HookOutputRecords, RejectAnswersOfAnotherShape) {
    EXPECT_THROW(StopOutput::fromJson(nlohmann::json{{"decision", "block"}}), tandrel::DecodingError);
    EXPECT_THROW(ElicitationOutput::fromJson(nlohmann::json::array()), tandrel::DecodingError);
    EXPECT_THROW(PermissionBehavior::fromJson(nlohmann::json{{"behavior", "deny"}, {"message", 3}}),
                 tandrel::DecodingError);
    EXPECT_FALSE(PermissionBehavior::fromJson(nlohmann::json{{"behavior", "allow"}, {"message", nullptr}}).message);
}

} // namespace
} // namespace hook_testing
