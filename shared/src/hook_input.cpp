#include "tandrel/hook_input.h"

#include "json_fields.h"
#include "tandrel/ipc_coding.h"

namespace tandrel {

using namespace json_fields;

HookInput HookInput::decode(std::string_view bytes) {
    return fromJson(parseJson(bytes));
}

HookInput HookInput::fromJson(const nlohmann::json& json) {
    object(json);
    HookInput input;
    input.sessionId = requiredString(json, "session_id");
    input.transcriptPath = optionalString(json, "transcript_path");
    input.cwd = optionalString(json, "cwd");
    input.permissionMode = optionalString(json, "permission_mode");
    input.hookEventName = requiredString(json, "hook_event_name");
    input.toolName = optionalString(json, "tool_name");
    if (const auto* toolInput = member(json, "tool_input"))
        input.toolInput = toolInputFromJson(*toolInput);
    input.toolUseId = optionalString(json, "tool_use_id");
    input.stopHookActive = optionalBool(json, "stop_hook_active");
    input.lastAssistantMessage = optionalString(json, "last_assistant_message");
    input.mcpServerName = optionalString(json, "mcp_server_name");
    input.message = optionalString(json, "message");
    input.mode = optionalString(json, "mode");
    input.elicitationId = optionalString(json, "elicitation_id");
    return input;
}

nlohmann::json HookInput::toJson() const {
    nlohmann::json json = {{"session_id", sessionId}, {"hook_event_name", hookEventName}};
    putOptional(json, "transcript_path", transcriptPath);
    putOptional(json, "cwd", cwd);
    putOptional(json, "permission_mode", permissionMode);
    putOptional(json, "tool_name", toolName);
    if (toolInput)
        json["tool_input"] = tandrel::toJson(*toolInput);
    putOptional(json, "tool_use_id", toolUseId);
    putOptional(json, "stop_hook_active", stopHookActive);
    putOptional(json, "last_assistant_message", lastAssistantMessage);
    putOptional(json, "mcp_server_name", mcpServerName);
    putOptional(json, "message", message);
    putOptional(json, "mode", mode);
    putOptional(json, "elicitation_id", elicitationId);
    return json;
}

} // namespace tandrel
