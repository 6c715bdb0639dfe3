#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

// The answers the hook writes to standard output, in the shapes the agent
// reads. Each record codes to and from JSON under its field names.
namespace TandrelHook {

struct PreToolUseOutput {
    std::string hookEventName;
    std::string permissionDecision;
    std::string permissionDecisionReason;

    static PreToolUseOutput fromJson(const nlohmann::json& json);
    nlohmann::json toJson() const;
};

struct HookOutputWrapper {
    PreToolUseOutput hookSpecificOutput;

    static HookOutputWrapper fromJson(const nlohmann::json& json);
    nlohmann::json toJson() const;
};

struct PermissionBehavior {
    std::string behavior;
    std::optional<std::string> message;

    static PermissionBehavior fromJson(const nlohmann::json& json);
    nlohmann::json toJson() const;
};

struct PermissionDecisionPayload {
    std::string hookEventName;
    PermissionBehavior decision;

    static PermissionDecisionPayload fromJson(const nlohmann::json& json);
    nlohmann::json toJson() const;
};

struct PermissionRequestOutput {
    PermissionDecisionPayload hookSpecificOutput;

    static PermissionRequestOutput fromJson(const nlohmann::json& json);
    nlohmann::json toJson() const;
};

struct StopOutput {
    std::string decision;
    std::string reason;

    static StopOutput fromJson(const nlohmann::json& json);
    nlohmann::json toJson() const;
};

struct ElicitationPayload {
    std::string hookEventName;
    std::string action;

    static ElicitationPayload fromJson(const nlohmann::json& json);
    nlohmann::json toJson() const;
};

struct ElicitationOutput {
    ElicitationPayload hookSpecificOutput;

    static ElicitationOutput fromJson(const nlohmann::json& json);
    nlohmann::json toJson() const;
};

} // namespace TandrelHook
