#pragma once

#include <optional>
#include <string_view>

namespace tandrel {

// The four hook events the system handles, carried as their raw texts.
enum class HookEventType { preToolUse, permissionRequest, stop, elicitation };

std::string_view rawValue(HookEventType type);
std::optional<HookEventType> hookEventTypeFromRaw(std::string_view raw);

} // namespace tandrel
