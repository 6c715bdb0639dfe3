#include "tandrel/protected_paths.h"

#include "tandrel/agent_boundary.h"
#include "tandrel/file_ipc.h"
#include "tandrel/unicode_text.h"

#include <algorithm>
#include <array>

namespace tandrel {
namespace {

std::string agentFile(std::string_view name) {
    return std::string(agent::homeDirectoryName).append("/").append(name);
}

const std::array<std::string, 3>& markers() {
    static const std::array<std::string, 3> lowered = {
        std::string(FileIPC::baseDirectoryName),
        agentFile(agent::settingsFileName),
        agentFile(agent::localSettingsFileName),
    };
    return lowered;
}

// Lower-cased, without the characters by which a shell splits one word into
// several quoted or escaped pieces.
std::string comparable(std::string_view text) {
    auto lowered = toLower(text);
    std::erase_if(lowered, [](char c) { return c == '\'' || c == '"' || c == '\\'; });
    return lowered;
}

bool mentions(std::string_view text) {
    const auto normalised = comparable(text);
    return std::any_of(markers().begin(), markers().end(),
                       [&](const std::string& marker) { return normalised.find(marker) != std::string::npos; });
}

bool mentionsIn(const AnyCodableValue& value);

bool mentionsInDictionary(const AnyCodableValue::Dictionary& dictionary) {
    return std::any_of(dictionary.begin(), dictionary.end(),
                       [](const auto& entry) { return mentions(entry.first) || mentionsIn(entry.second); });
}

bool mentionsIn(const AnyCodableValue& value) {
    if (const auto* text = std::get_if<std::string>(&value.value()))
        return mentions(*text);
    if (const auto* array = std::get_if<AnyCodableValue::Array>(&value.value()))
        return std::any_of(array->begin(), array->end(), mentionsIn);
    if (const auto* dictionary = std::get_if<AnyCodableValue::Dictionary>(&value.value()))
        return mentionsInDictionary(*dictionary);
    return false;
}

} // namespace

bool mentionsProtectedPath(const ToolInput& toolInput) {
    return mentionsInDictionary(toolInput);
}

} // namespace tandrel
