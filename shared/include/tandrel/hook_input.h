#pragma once

#include "tandrel/any_codable_value.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tandrel {

// The event the agent writes to the hook's standard input.
struct HookInput {
    std::string sessionId{};
    std::optional<std::string> transcriptPath{};
    std::optional<std::string> cwd{};
    std::optional<std::string> permissionMode{};
    std::string hookEventName{};
    std::optional<std::string> toolName{};
    std::optional<ToolInput> toolInput{};
    std::optional<std::string> toolUseId{};
    std::optional<bool> stopHookActive{};
    std::optional<std::string> lastAssistantMessage{};
    std::optional<std::string> mcpServerName{};
    std::optional<std::string> message{};
    std::optional<std::string> mode{};
    std::optional<std::string> elicitationId{};

    // Throws DecodingError when the bytes are not JSON, a required key is
    // missing or any known key has the wrong type.
    static HookInput decode(std::string_view bytes);
    static HookInput fromJson(const nlohmann::json& json);
    nlohmann::json toJson() const;

    friend bool operator==(const HookInput&, const HookInput&) = default;
};

} // namespace tandrel
