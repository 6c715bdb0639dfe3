#include "hook_test.h"
#include "responder.h"

#include <gmock/gmock.h>
#include <memory>

namespace hook_testing {
namespace {

constexpr int hookCount = 50;

std::string writeOfFile(int number) {
    return event("PreToolUse",
                 {{"tool_name", "Write"}, {"tool_input", {{"file_path", "/work/file-" + std::to_string(number)}}}});
}

int fileNumber(const tandrel::ToolApprovalRequest& request) {
    const auto path = tandrel::stringEntry(request.toolInput, "file_path").value_or("");
    return std::stoi(path.substr(path.rfind('-') + 1));
}

// Even files are approved, odd ones denied with a reason naming the file, so
// every hook can tell whether it got its own decision.
std::optional<tandrel::ApprovalResponse> decideByNumber(const tandrel::ToolApprovalRequest& request) {
    const int number = fileNumber(request);
    if (number % 2 == 0)
        return tandrel::ApprovalResponse(request.id, true, std::nullopt, "host-" + std::to_string(number));
    return tandrel::ApprovalResponse(request.id, false, "no " + std::to_string(number), "host");
}

TEST_F(HookTest, FiftyWaitingHooksEachGetTheirOwnDecision) {
    writeConfig({{"pollIntervalMs", 20}, {"approvalTimeoutSeconds", 60}});
    std::vector<std::unique_ptr<HookProcess>> hooks;
    for (int number = 0; number < hookCount; ++number)
        hooks.push_back(std::make_unique<HookProcess>(writeOfFile(number), home.path()));

    const Responder responder(ipc, decideByNumber);
    for (int number = 0; number < hookCount; ++number) {
        SCOPED_TRACE(number);
        const auto result = hooks[static_cast<std::size_t>(number)]->wait();
        if (number % 2 == 0) {
            EXPECT_EQ(result.exitStatus, 0);
            EXPECT_THAT(result.standardOutput, ::testing::HasSubstr("Approved by host-" + std::to_string(number)));
        } else {
            EXPECT_EQ(result.exitStatus, 2);
            EXPECT_EQ(result.standardError, "no " + std::to_string(number) + "\n");
        }
    }

    EXPECT_THAT(responder.requests(), ::testing::SizeIs(hookCount));
    EXPECT_THAT(leftoverFiles(), ::testing::IsEmpty());
    EXPECT_THAT(auditMessages(), ::testing::SizeIs(hookCount));
}

} // namespace
} // namespace hook_testing
