#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace quillnest {

// The agent settings' "hooks" section as the installer reads and extends it:
// settings root → "hooks" object keyed by event name → array of matcher
// groups → each group's "hooks" array of hook entries with a "command".

// The settings file's content as JSON; blank content counts as an empty
// object. Throws SettingsFileError when it is not JSON or nests deeper than
// the shared JSON reader allows: copying or comparing a value recurses once
// per level, so a file nested a hundred thousand levels deep would overflow
// the stack.
nlohmann::json parseSettings(std::string_view content);

// True when some matcher group of the event has an entry whose command
// contains "tandrel-hook", at whatever path.
bool isEventRegistered(const nlohmann::json& settings, std::string_view event);

// The settings with one matcher group running command appended to every
// agent hook event that has no tandrel-hook entry yet. Everything else is kept
// as it is. Throws SettingsFileError when the settings are not an object, or
// when "hooks" or an event's value is present with a shape this code would
// have to replace to register (a missing or null value counts as empty).
nlohmann::json withHooksRegistered(nlohmann::json settings, const std::string& command);

} // namespace quillnest
