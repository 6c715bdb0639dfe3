#include "tandrel/hook_event_type.h"

#include <array>
#include <utility>

namespace tandrel {
namespace {

constexpr std::array<std::pair<HookEventType, std::string_view>, 4> rawValues = {{
    {HookEventType::preToolUse, "PreToolUse"},
    {HookEventType::permissionRequest, "PermissionRequest"},
    {HookEventType::stop, "Stop"},
    {HookEventType::elicitation, "Elicitation"},
}};

} // namespace

std::string_view rawValue(HookEventType type) {
    return rawValues[static_cast<std::size_t>(type)].second;
}

std::optional<HookEventType> hookEventTypeFromRaw(std::string_view raw) {
    for (const auto& [type, text] : rawValues) {
        if (text == raw)
            return type;
    }
    return std::nullopt;
}

} // namespace tandrel
