#include "hook_output.h"
#include "new_request.h"
#include "process_output.h"
#include "tandrel/risk_classifier.h"
#include "tandrel/unicode_text.h"
#include "tandrel_hook.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace TandrelHook {
namespace {

enum class PatternRule { ask, allow, none };

bool containsAny(const std::string& loweredCommand, const std::vector<std::string>& patterns, bool emptyMatches) {
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
        if (pattern.empty())
            return emptyMatches;
        return loweredCommand.find(tandrel::toLower(pattern)) != std::string::npos;
    });
}

// The user's pattern lists apply to shell commands only. An empty allow
// pattern would match every command, so it matches none.
PatternRule patternRule(const std::string& toolName, const tandrel::ToolInput& toolInput,
                        const tandrel::TandrelConfig& config) {
    if (toolName != "Bash" || toolInput.empty())
        return PatternRule::none;
    const auto command = tandrel::stringEntry(toolInput, "command");
    if (!command)
        return PatternRule::none;
    const auto lowered = tandrel::toLower(*command);
    if (containsAny(lowered, config.alwaysAskPatterns, true))
        return PatternRule::ask;
    if (containsAny(lowered, config.alwaysAllowPatterns, false))
        return PatternRule::allow;
    return PatternRule::none;
}

bool isAutoApproved(const std::string& toolName, tandrel::RiskLevel risk, const tandrel::TandrelConfig& config) {
    const auto& tools = config.autoApproveTools;
    return std::find(tools.begin(), tools.end(), toolName) != tools.end() || config.autoApproveMaxRisk >= risk;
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
    const auto risk = tandrel::RiskClassifier().classify(toolName, toolInput);

    const auto rule = patternRule(toolName, toolInput, config);
    if (rule == PatternRule::allow || (rule == PatternRule::none && isAutoApproved(toolName, risk, config)))
        approveAutomatically(toolName, risk, ipc);

    auto request = newRequest(input, tandrel::HookEventType::preToolUse, toolName, toolInput, risk);
    request.toolUseId = input.toolUseId;
    const auto response = waitForApproval(request, config, ipc);
    handleApprovalResponse(response, request, "PreToolUse", ipc);
}

} // namespace TandrelHook
