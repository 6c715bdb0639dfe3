// Arbitrary bytes as the agent's settings file, read and run through hook
// registration the way the installer does. Both may refuse only with
// SettingsFileError; once registration succeeds every hook event is
// registered, a second registration changes nothing, and every other setting
// is kept.

#include "install/hook_registration.h"
#include "install/installer_error.h"

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>
#include <tandrel/agent_boundary.h>
#include <tandrel/ipc_coding.h>

namespace {

const std::string command = "/home/user/.claude-tandrel/bin/tandrel-hook";

bool keepsOtherSettings(const nlohmann::json& before, const nlohmann::json& after) {
    auto withoutHooks = [](nlohmann::json settings) {
        settings.erase("hooks");
        return settings;
    };
    return withoutHooks(before) == withoutHooks(after);
}

void requireSoundRegistration(const nlohmann::json& settings) {
    const auto registered = quillnest::withHooksRegistered(settings, command);
    for (const auto event : tandrel::agent::hookEvents) {
        if (!quillnest::isEventRegistered(registered, event))
            std::abort();
    }
    if (!keepsOtherSettings(settings, registered) || quillnest::withHooksRegistered(registered, command) != registered)
        std::abort();
    tandrel::encodeForIpc(registered);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const auto settings = quillnest::parseSettings(bytes);
        for (const auto event : tandrel::agent::hookEvents)
            quillnest::isEventRegistered(settings, event);
        requireSoundRegistration(settings);
    } catch (const quillnest::SettingsFileError&) {
    }
    return 0;
}
