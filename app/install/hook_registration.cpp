#include "install/hook_registration.h"

#include "install/installer_error.h"

#include <algorithm>
#include <cctype>
#include <tandrel/agent_boundary.h>
#include <tandrel/decoding_error.h>
#include <tandrel/ipc_coding.h>

namespace quillnest {
namespace {

constexpr std::string_view hookCommandName = "tandrel-hook";

bool isArrayOfObjects(const nlohmann::json& value) {
    return value.is_array() && std::all_of(value.begin(), value.end(), [](const auto& e) { return e.is_object(); });
}

bool runsHook(const nlohmann::json& entry) {
    const auto command = entry.find("command");
    return command != entry.end() && command->is_string() &&
           command->get_ref<const std::string&>().find(hookCommandName) != std::string::npos;
}

bool groupRunsHook(const nlohmann::json& group) {
    const auto entries = group.find("hooks");
    return entries != group.end() && isArrayOfObjects(*entries) &&
           std::any_of(entries->begin(), entries->end(), runsHook);
}

bool groupsRunHook(const nlohmann::json& groups) {
    return isArrayOfObjects(groups) && std::any_of(groups.begin(), groups.end(), groupRunsHook);
}

nlohmann::json matcherGroup(const std::string& command) {
    const nlohmann::json entry = {
        {"type", "command"}, {"command", command}, {"timeout", tandrel::agent::hookTimeoutSeconds}};
    return {{"matcher", ""}, {"hooks", nlohmann::json::array({entry})}};
}

std::string typeName(nlohmann::json::value_t type) {
    return type == nlohmann::json::value_t::object ? "Objekt" : "Array";
}

// The member's value, or an empty value of the given type when it is missing
// or null. Any other value of another type cannot be extended without loss.
nlohmann::json extensibleMember(const nlohmann::json& object, std::string_view key, nlohmann::json::value_t type,
                                const std::string& where) {
    const auto member = object.find(key);
    if (member == object.end() || member->is_null())
        return nlohmann::json(type);
    if (member->type() != type)
        throw SettingsFileError("hat unter " + where + " einen Wert, der kein " + typeName(type) + " ist");
    return *member;
}

bool isBlank(std::string_view content) {
    return std::all_of(content.begin(), content.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

} // namespace

nlohmann::json parseSettings(std::string_view content) {
    if (isBlank(content))
        return nlohmann::json::object();
    try {
        return tandrel::parseJson(content);
    } catch (const tandrel::DecodingError&) {
        throw SettingsFileError("ist kein gültiges JSON");
    }
}

bool isEventRegistered(const nlohmann::json& settings, std::string_view event) {
    if (!settings.is_object())
        return false;
    const auto hooks = settings.find("hooks");
    if (hooks == settings.end() || !hooks->is_object())
        return false;
    const auto groups = hooks->find(event);
    return groups != hooks->end() && groupsRunHook(*groups);
}

nlohmann::json withHooksRegistered(nlohmann::json settings, const std::string& command) {
    if (!settings.is_object())
        throw SettingsFileError("enthält kein JSON-Objekt");
    auto hooks = extensibleMember(settings, "hooks", nlohmann::json::value_t::object, "„hooks“");
    for (const auto event : tandrel::agent::hookEvents) {
        const std::string name(event);
        auto groups = extensibleMember(hooks, name, nlohmann::json::value_t::array, "„hooks“/„" + name + "“");
        if (!isArrayOfObjects(groups))
            throw SettingsFileError("hat unter „hooks“/„" + name + "“ Einträge, die keine Objekte sind");
        if (groupsRunHook(groups))
            continue;
        groups.push_back(matcherGroup(command));
        hooks[name] = std::move(groups);
    }
    settings["hooks"] = std::move(hooks);
    return settings;
}

} // namespace quillnest
