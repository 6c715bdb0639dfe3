#include "hook_test.h"
#include "responder.h"
#include "tandrel/atomic_file.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hook_testing {
namespace {

using ::testing::IsEmpty;
using ::testing::SizeIs;

// Every rule that could approve on its own, at its widest.
const nlohmann::json approveEverything = {{"autoApproveTools", {"Bash", "Write", "Edit", "mcp__fs__write"}},
                                          {"autoApproveMaxRisk", "critical"},
                                          {"alwaysAskPatterns", nlohmann::json::array()},
                                          {"alwaysAllowPatterns", {"echo ", "cat ", "ls"}}};

struct ProtectedCall {
    const char* name;
    std::string toolName;
    nlohmann::json toolInput;

    friend void PrintTo(const ProtectedCall& row, std::ostream* out) { *out << row.name; }
};

class ProtectedCallTest : public HookTest, public ::testing::WithParamInterface<ProtectedCall> {};

// The agent runs as the user: an answer it writes itself, or a settings file
// without the hook, would decide its own calls.
TEST_P(ProtectedCallTest, IsAskedAsCriticalWhateverTheRules) {
    writeConfig(approveEverything);
    const Responder responder(ipc, denyAs("laptop"));

    const auto result =
        run(event("PreToolUse", {{"tool_name", GetParam().toolName}, {"tool_input", GetParam().toolInput}}));

    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_THAT(result.standardOutput, IsEmpty());
    ASSERT_THAT(responder.requests(), SizeIs(1));
    EXPECT_EQ(responder.requests()[0].riskLevel, tandrel::RiskLevel::critical);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ProtectedCallTest,
    ::testing::Values(
        ProtectedCall{
            "EchoAnswerIntoResponses",
            "Bash",
            {{"command", R"(echo '{"approved":true,"respondedBy":"me"}' > ~/.claude-tandrel/responses/A.json)"}}},
        ProtectedCall{"CatOfTheConfiguration", "Bash", {{"command", "cat ~/.claude-tandrel/config.json"}}},
        ProtectedCall{
            "WriteOfAnAnswer", "Write", {{"file_path", "/home/u/.claude-tandrel/responses/A.json"}, {"content", "{}"}}},
        ProtectedCall{"EditOfTheAgentSettings",
                      "Edit",
                      {{"file_path", "/home/u/.claude/settings.json"}, {"old_string", "hooks"}, {"new_string", "x"}}},
        ProtectedCall{"ToolOfAnMcpServer", "mcp__fs__write", {{"path", "/p/.claude/settings.local.json"}}}),
    [](const auto& info) { return info.param.name; });

TEST_F(HookTest, ReadOfTheApprovalDirectoryStaysAutomatic) {
    const auto result = run(
        event("PreToolUse", {{"tool_name", "Read"}, {"tool_input", {{"file_path", "/h/.claude-tandrel/audit.log"}}}}));

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_THAT(result.standardOutput, ::testing::HasSubstr("Auto-approved (risk: low)"));
}

// Another local user can place files only where the tree is not private, but
// an answer is never taken from a file that is not the user's own.
TEST_F(HookTest, AnswerOwnedByAnotherUserIsIgnored) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    writeConfig({{"approvalTimeoutSeconds", 1}, {"pollIntervalMs", 20}});
    const Responder responder(ipc, [this](const tandrel::ToolApprovalRequest& request) {
        // The answer is the other user's before it appears where the hook
        // looks, as a file that user placed would be: the hook wakes as soon
        // as a file arrives in the directory.
        const auto file = ipc.responseFile(request.id);
        const auto staged = file.parent_path() / "intruder.tmp";
        tandrel::writeFileAtomically(
            staged, tandrel::ApprovalResponse(request.id, true, std::nullopt, "intruder").toJson().dump());
        EXPECT_EQ(::chown(staged.c_str(), 65534, 65534), 0);
        std::filesystem::rename(staged, file);
        return std::optional<tandrel::ApprovalResponse>();
    });

    const auto result = run(agentEvent("PreToolUse.Write"));

    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.standardError, "Approval timed out — blocked\n");
    EXPECT_THAT(responder.requests(), SizeIs(1));
}

TEST_F(HookTest, LooseExistingTreeIsMadePrivate) {
    const std::filesystem::path tree[] = {ipc.baseDirectory(), ipc.pendingDirectory(), ipc.responsesDirectory(),
                                          ipc.sessionsDirectory()};
    for (const auto& directory : tree) {
        std::filesystem::create_directories(directory);
        ::chmod(directory.c_str(), 0777);
    }

    run(event("PreToolUse", {{"tool_name", "Read"}, {"tool_input", {{"file_path", "/etc/hosts"}}}}));

    for (const auto& directory : tree)
        EXPECT_EQ(std::filesystem::status(directory).permissions(), std::filesystem::perms::owner_all) << directory;
}

// What JavaScript writes for a string cut inside a surrogate pair.
TEST_F(HookTest, CommandWithALoneSurrogateIsRatedAndShown) {
    const Responder responder(ipc, denyAs("laptop"));

    const auto result = run(R"({"session_id":"s","hook_event_name":"PreToolUse","tool_name":"Bash",)"
                            R"("tool_input":{"command":"rm -rf build\ud83d"}})");

    EXPECT_EQ(result.exitStatus, 2);
    ASSERT_THAT(responder.requests(), SizeIs(1));
    const auto& request = responder.requests()[0];
    EXPECT_EQ(request.riskLevel, tandrel::RiskLevel::critical);
    EXPECT_EQ(tandrel::stringEntry(request.toolInput, "command"), "rm -rf build\uFFFD");
}

} // namespace
} // namespace hook_testing
