#include "hook_output.h"

#include "tandrel/decoding_error.h"

#include <nlohmann/json.hpp>

namespace TandrelHook {
namespace {

const nlohmann::json& field(const nlohmann::json& json, const char* key) {
    if (!json.is_object())
        throw tandrel::DecodingError("Expected a JSON object");
    const auto found = json.find(key);
    if (found == json.end())
        throw tandrel::DecodingError(std::string("Missing value for key \"") + key + "\"");
    return *found;
}

std::string text(const nlohmann::json& json, const char* key) {
    const auto& value = field(json, key);
    if (!value.is_string())
        throw tandrel::DecodingError(std::string("Expected a string for key \"") + key + "\"");
    return value.get<std::string>();
}

} // namespace

PreToolUseOutput PreToolUseOutput::fromJson(const nlohmann::json& json) {
    return {text(json, "hookEventName"), text(json, "permissionDecision"), text(json, "permissionDecisionReason")};
}

nlohmann::json PreToolUseOutput::toJson() const {
    return {{"hookEventName", hookEventName},
            {"permissionDecision", permissionDecision},
            {"permissionDecisionReason", permissionDecisionReason}};
}

HookOutputWrapper HookOutputWrapper::fromJson(const nlohmann::json& json) {
    return {PreToolUseOutput::fromJson(field(json, "hookSpecificOutput"))};
}

nlohmann::json HookOutputWrapper::toJson() const {
    return {{"hookSpecificOutput", hookSpecificOutput.toJson()}};
}

PermissionBehavior PermissionBehavior::fromJson(const nlohmann::json& json) {
    PermissionBehavior result{text(json, "behavior"), std::nullopt};
    if (const auto found = json.find("message"); found != json.end() && !found->is_null())
        result.message = text(json, "message");
    return result;
}

nlohmann::json PermissionBehavior::toJson() const {
    nlohmann::json json = {{"behavior", behavior}};
    if (message)
        json["message"] = *message;
    return json;
}

PermissionDecisionPayload PermissionDecisionPayload::fromJson(const nlohmann::json& json) {
    return {text(json, "hookEventName"), PermissionBehavior::fromJson(field(json, "decision"))};
}

nlohmann::json PermissionDecisionPayload::toJson() const {
    return {{"hookEventName", hookEventName}, {"decision", decision.toJson()}};
}

PermissionRequestOutput PermissionRequestOutput::fromJson(const nlohmann::json& json) {
    return {PermissionDecisionPayload::fromJson(field(json, "hookSpecificOutput"))};
}

nlohmann::json PermissionRequestOutput::toJson() const {
    return {{"hookSpecificOutput", hookSpecificOutput.toJson()}};
}

StopOutput StopOutput::fromJson(const nlohmann::json& json) {
    return {text(json, "decision"), text(json, "reason")};
}

nlohmann::json StopOutput::toJson() const {
    return {{"decision", decision}, {"reason", reason}};
}

ElicitationPayload ElicitationPayload::fromJson(const nlohmann::json& json) {
    return {text(json, "hookEventName"), text(json, "action")};
}

nlohmann::json ElicitationPayload::toJson() const {
    return {{"hookEventName", hookEventName}, {"action", action}};
}

ElicitationOutput ElicitationOutput::fromJson(const nlohmann::json& json) {
    return {ElicitationPayload::fromJson(field(json, "hookSpecificOutput"))};
}

nlohmann::json ElicitationOutput::toJson() const {
    return {{"hookSpecificOutput", hookSpecificOutput.toJson()}};
}

} // namespace TandrelHook
