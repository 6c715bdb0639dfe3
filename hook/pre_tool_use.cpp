#include "hook_output.h"
#include "new_request.h"
#include "process_output.h"
#include "tandrel/risk_classifier.h"
#include "tandrel/shell_command.h"
#include "tandrel/unicode_text.h"
#include "tandrel_hook.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace TandrelHook {
namespace {

enum class PatternRule { ask, allow, none };

// Asking is the safe direction: an ask pattern anywhere in the command counts,
// and so does an empty one.
bool containsAny(const std::string& loweredCommand, const std::vector<std::string>& patterns) {
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
        return loweredCommand.find(tandrel::toLower(pattern)) != std::string::npos;
    });
}

bool matchesAllowPattern(std::string_view simpleCommand, const std::vector<std::string>& patterns) {
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
        return tandrel::beginsWithWords(simpleCommand, tandrel::toLower(pattern));
    });
}

// The agent writes the command, so an allow pattern must cover every simple
// command it runs, each from its first word on: "ls" allows "ls -la" and
// "cd x && ls" does not ride on it. A line whose text does not show all it
// runs or writes (substitutions, here-documents, output to files) is never
// allowed this way.
bool allowsEveryPart(const std::string& loweredCommand, const std::vector<std::string>& patterns) {
    const auto commands = tandrel::ShellCommand::split(loweredCommand).plainSimpleCommands();
    return !commands.empty() && std::all_of(commands.begin(), commands.end(), [&](std::string_view command) {
        return matchesAllowPattern(command, patterns);
    });
}

// The user's pattern lists apply to shell commands only.
PatternRule patternRule(const std::string& toolName, const tandrel::ToolInput& toolInput,
                        const tandrel::TandrelConfig& config) {
    if (toolName != "Bash" || toolInput.empty())
        return PatternRule::none;
    const auto command = tandrel::stringEntry(toolInput, "command");
    if (!command)
        return PatternRule::none;
    const auto lowered = tandrel::toLower(*command);
    if (containsAny(lowered, config.alwaysAskPatterns))
        return PatternRule::ask;
    if (allowsEveryPart(lowered, config.alwaysAllowPatterns))
        return PatternRule::allow;
    return PatternRule::none;
}

bool isAutoApproved(const std::string& toolName, tandrel::RiskLevel risk, const tandrel::TandrelConfig& config) {
    const auto& tools = config.autoApproveTools;
    return std::find(tools.begin(), tools.end(), toolName) != tools.end() || config.autoApproveMaxRisk >= risk;
}

bool isApprovedByRules(const std::string& toolName, const tandrel::ToolInput& toolInput, tandrel::RiskLevel risk,
                       const tandrel::TandrelConfig& config) {
    const auto rule = patternRule(toolName, toolInput, config);
    return rule == PatternRule::allow || (rule == PatternRule::none && isAutoApproved(toolName, risk, config));
}

[[noreturn]] void approveAutomatically(const std::string& toolName, tandrel::RiskLevel risk,
                                       const tandrel::FileIPC& ipc) {
    const std::string riskText(tandrel::rawValue(risk));
    ipc.logAudit("AUTO-APPROVE: " + toolName + " (risk: " + riskText + ")");
    writeAnswer(HookOutputWrapper{{"PreToolUse", "allow", "Auto-approved (risk: " + riskText + ")"}}.toJson());
}

} // namespace

void handlePreToolUse(const tandrel::HookInput& input, const tandrel::TandrelConfig& config,
                      const tandrel::FileIPC& ipc) {
    const auto toolName = input.toolName.value_or("Unknown");
    const auto toolInput = input.toolInput.value_or(tandrel::ToolInput{});
    const tandrel::RiskClassifier classifier;
    const auto risk = classifier.classify(toolName, toolInput);
    // A call that could answer for the agent or switch the hook off always goes to the user.
    if (!classifier.touchesProtectedPath(toolName, toolInput) && isApprovedByRules(toolName, toolInput, risk, config))
        approveAutomatically(toolName, risk, ipc);

    auto request = newRequest(input, tandrel::HookEventType::preToolUse, toolName, toolInput, risk);
    request.toolUseId = input.toolUseId;
    const auto response = waitForApproval(request, config, ipc);
    handleApprovalResponse(response, request, "PreToolUse", ipc);
}

} // namespace TandrelHook
