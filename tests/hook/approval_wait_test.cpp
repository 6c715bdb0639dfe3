#include "hook_test.h"
#include "responder.h"
#include "tandrel/atomic_file.h"

#include <chrono>
#include <gmock/gmock.h>
#include <signal.h>
#include <thread>

namespace hook_testing {
namespace {

using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::SizeIs;

constexpr auto timedOut = "Approval timed out — blocked\n";

std::vector<std::filesystem::path> pendingFiles(const tandrel::FileIPC& ipc) {
    std::vector<std::filesystem::path> files;
    std::error_code notYetCreated;
    for (const auto& entry : std::filesystem::directory_iterator(ipc.pendingDirectory(), notYetCreated)) {
        if (entry.path().extension() == ".json")
            files.push_back(entry.path());
    }
    return files;
}

bool waitForPendingFile(const tandrel::FileIPC& ipc) {
    for (int attempt = 0; attempt < 2000; ++attempt) {
        if (!pendingFiles(ipc).empty())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

struct WaitedEvent {
    const char* name;
    std::string recording;
    std::string toolName;

    friend void PrintTo(const WaitedEvent& row, std::ostream* out) { *out << row.name; }
};

class TimeoutTest : public HookTest, public ::testing::WithParamInterface<WaitedEvent> {};

// With no time to wait the request is published and withdrawn without a single
// look, so even an immediate approval is never read.
TEST_P(TimeoutTest, NoTimeToWaitBlocks) {
    for (const double timeout : {0.0, -5.0}) {
        SCOPED_TRACE(timeout);
        writeConfig({{"approvalTimeoutSeconds", timeout}});
        const Responder responder(ipc, approveAs("laptop"));

        const auto result = run(agentEvent(GetParam().recording));

        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_THAT(result.standardOutput, IsEmpty());
        EXPECT_EQ(result.standardError, timedOut);
        ASSERT_FALSE(auditMessages().empty());
        EXPECT_THAT(auditMessages().back(), MatchesRegex("EXPIRED: [0-9A-F-]{36} — " + GetParam().toolName));
        EXPECT_THAT(pendingFiles(ipc), IsEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Events, TimeoutTest,
                         ::testing::Values(WaitedEvent{"PreToolUse", "PreToolUse.Write", "Write"},
                                           WaitedEvent{"PermissionRequest", "PermissionRequest.Bash", "Bash"},
                                           WaitedEvent{"Stop", "Stop", "Stop"},
                                           WaitedEvent{"Elicitation", "Elicitation", "Elicitation: elicit"}),
                         [](const auto& info) { return info.param.name; });

using ApprovalWait = HookTest;

TEST_F(ApprovalWait, UnansweredRequestExpiresAfterTheTimeout) {
    writeConfig({{"approvalTimeoutSeconds", 1}, {"pollIntervalMs", 50}});

    const auto result = run(agentEvent("PreToolUse.Write"));

    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.standardError, timedOut);
    EXPECT_THAT(auditMessages(), SizeIs(1));
    EXPECT_THAT(leftoverFiles(), IsEmpty());
}

// The next regular look would come only after a minute, long after the
// deadline: the watch on the responses directory ends the wait as soon as the
// answer is written.
TEST_F(ApprovalWait, AnswerEndsTheWaitWithoutWaitingForTheNextLook) {
    writeConfig({{"approvalTimeoutSeconds", 30}, {"pollIntervalMs", 60000}});
    const Responder responder(ipc, approveAs("laptop"));

    const auto result = run(agentEvent("PreToolUse.Write"));

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_THAT(result.standardOutput, ::testing::HasSubstr("Approved by laptop"));
    EXPECT_THAT(leftoverFiles(), IsEmpty());
}

// A timestamp with a fraction makes the file unreadable as a response: the
// hook keeps waiting until its deadline and leaves the file alone.
TEST_F(ApprovalWait, ResponseWithFractionalSecondsIsIgnored) {
    writeConfig({{"approvalTimeoutSeconds", 1}, {"pollIntervalMs", 20}});
    const Responder responder(ipc, [this](const tandrel::ToolApprovalRequest& request) {
        auto json = tandrel::ApprovalResponse(request.id, true, std::nullopt, "laptop").toJson();
        json["respondedAt"] = "2026-01-31T09:05:00.250Z";
        tandrel::writeFileAtomically(ipc.responseFile(request.id), json.dump(2));
        return std::optional<tandrel::ApprovalResponse>();
    });

    const auto result = run(agentEvent("PreToolUse.Write"));

    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.standardError, timedOut);
    ASSERT_THAT(responder.requests(), SizeIs(1));
    EXPECT_THAT(leftoverFiles(),
                ::testing::ElementsAre("responses/" + tandrel::FileIPC::fileName(responder.requests()[0].id)));
}

class InterruptedWaitTest : public HookTest, public ::testing::WithParamInterface<int> {};

TEST_P(InterruptedWaitTest, SignalWithdrawsThePendingRequest) {
    HookProcess hook(agentEvent("PreToolUse.Write"), home.path());
    ASSERT_TRUE(waitForPendingFile(ipc));

    hook.sendSignal(GetParam());
    const auto result = hook.wait();

    EXPECT_EQ(result.terminatingSignal, GetParam());
    EXPECT_THAT(result.standardOutput, IsEmpty());
    EXPECT_THAT(leftoverFiles(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedWaitTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

} // namespace
} // namespace hook_testing
