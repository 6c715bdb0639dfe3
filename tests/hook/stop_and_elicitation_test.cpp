#include "hook_test.h"
#include "responder.h"

#include <gmock/gmock.h>

namespace hook_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using StopHook = HookTest;

std::string repeated(const std::string& text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

TEST_F(StopHook, AlreadyContinuingAgentMayStop) {
    const Responder responder(ipc, denyAs("laptop"));

    const auto result = run(agentEvent("Stop.after-block"));

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_THAT(result.standardOutput, IsEmpty());
    EXPECT_THAT(result.standardError, IsEmpty());
    EXPECT_THAT(auditMessages(), IsEmpty());
    EXPECT_THAT(responder.requests(), IsEmpty());
}

TEST_F(StopHook, ApprovedStopEndsSilently) {
    const Responder responder(ipc, approveAs("laptop"));

    const auto result = run(agentEvent("Stop"));

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_THAT(result.standardOutput, IsEmpty());
    EXPECT_THAT(result.standardError, IsEmpty());
    const auto requests = responder.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.eventType, tandrel::HookEventType::stop);
    EXPECT_EQ(request.toolName, "Stop");
    EXPECT_TRUE(request.toolInput.empty());
    EXPECT_EQ(request.riskLevel, tandrel::RiskLevel::low);
    EXPECT_EQ(request.lastAssistantMessage, "Done: wrote out.txt.");
    EXPECT_FALSE(request.toolUseId);
    EXPECT_EQ(request.workingDirectory, "/home/user/src/demo");
    const auto id = request.id.toString();
    EXPECT_THAT(auditMessages(),
                ElementsAre("STOP-CHECK: " + id + " — Claude will stop", "STOP-ALLOWED: " + id + " by laptop"));
    EXPECT_THAT(leftoverFiles(), IsEmpty());
}

struct StopDenial {
    const char* name;
    std::optional<std::string> reason;
    std::string answer;
    std::string auditReason;

    friend void PrintTo(const StopDenial& row, std::ostream* out) { *out << row.name; }
};

class StopDenialTest : public HookTest, public ::testing::WithParamInterface<StopDenial> {};

TEST_P(StopDenialTest, KeepsTheAgentWorking) {
    const Responder responder(ipc, denyAs("laptop", GetParam().reason));

    const auto result = run(agentEvent("Stop"));

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, GetParam().answer);
    EXPECT_THAT(result.standardError, IsEmpty());
    ASSERT_EQ(responder.requests().size(), 1u);
    const auto id = responder.requests()[0].id.toString();
    EXPECT_THAT(auditMessages(), ElementsAre("STOP-CHECK: " + id + " — Claude will stop",
                                             "STOP-BLOCKED: " + id + " by laptop: " + GetParam().auditReason));
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, StopDenialTest,
    ::testing::Values(StopDenial{"NoReason", std::nullopt, R"({"decision":"block","reason":"Continue working"})",
                                 "Continue working"},
                      StopDenial{"GivenReason", "Run the tests first",
                                 R"({"decision":"block","reason":"Run the tests first"})", "Run the tests first"}),
    [](const auto& info) { return info.param.name; });

TEST_F(StopHook, PendingRequestKeepsTheFirst200CharactersOfTheLastMessage) {
    const Responder responder(ipc, approveAs("laptop"));
    const std::string accented = "e\xCC\x81"; // one character of two code points

    run(event("Stop", {{"last_assistant_message", repeated(accented, 500)}}));
    run(event("Stop"));

    const auto requests = responder.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].lastAssistantMessage, repeated(accented, 200));
    EXPECT_EQ(requests[1].lastAssistantMessage, "");
}

using ElicitationHook = HookTest;

TEST_F(ElicitationHook, AcceptedRequestAnswersAccept) {
    const Responder responder(ipc, approveAs("laptop"));

    const auto result = run(agentEvent("Elicitation"));

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, R"({"hookSpecificOutput":{"action":"accept","hookEventName":"Elicitation"}})");
    EXPECT_THAT(result.standardError, IsEmpty());
    const auto requests = responder.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.eventType, tandrel::HookEventType::elicitation);
    EXPECT_EQ(request.toolName, "Elicitation: elicit");
    EXPECT_EQ(request.riskLevel, tandrel::RiskLevel::medium);
    EXPECT_EQ(request.elicitationMessage, "Which colour should the button be?");
    EXPECT_TRUE(request.toolInput.empty());
    const auto id = request.id.toString();
    EXPECT_THAT(auditMessages(), ElementsAre("ELICITATION: " + id + " — elicit: Which colour should the button be?",
                                             "ELICITATION-ACCEPTED: " + id + " by laptop"));
    EXPECT_THAT(leftoverFiles(), IsEmpty());
}

TEST_F(ElicitationHook, DeclinedRequestAnswersDeclineWithoutTheReason) {
    const Responder responder(ipc, denyAs("phone", "not now"));

    const auto result = run(agentEvent("Elicitation"));

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, R"({"hookSpecificOutput":{"action":"decline","hookEventName":"Elicitation"}})");
    ASSERT_EQ(responder.requests().size(), 1u);
    EXPECT_EQ(auditMessages().back(), "ELICITATION-DECLINED: " + responder.requests()[0].id.toString() + " by phone");
}

TEST_F(ElicitationHook, UnnamedServerAndMissingMessage) {
    const Responder responder(ipc, approveAs("laptop"));

    run(event("Elicitation"));

    const auto requests = responder.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.toolName, "Elicitation: Unknown MCP");
    EXPECT_EQ(request.elicitationMessage, "");
    EXPECT_EQ(auditMessages().front(), "ELICITATION: " + request.id.toString() + " — Unknown MCP: ");
}

} // namespace
} // namespace hook_testing
