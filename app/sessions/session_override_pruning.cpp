#include "sessions/session_override_pruning.h"

#include "tandrel/atomic_file.h"
#include "tandrel/ipc_coding.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace quillnest {
namespace {

std::optional<nlohmann::json> readConfigObject(const std::filesystem::path& configFile) {
    try {
        auto config = tandrel::parseJson(tandrel::readFile(configFile));
        if (config.is_object())
            return config;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

} // namespace

std::vector<std::string> pruneSessionOverrides(const std::filesystem::path& configFile,
                                               const std::set<std::string>& keeping) {
    auto config = readConfigObject(configFile);
    if (!config)
        return {};
    auto overrides = config->find("sessionOverrides");
    if (overrides == config->end() || !overrides->is_object())
        return {};
    std::vector<std::string> removed;
    for (const auto& [session, value] : overrides->items()) {
        if (!keeping.contains(session))
            removed.push_back(session);
    }
    if (removed.empty())
        return {};
    for (const auto& session : removed)
        overrides->erase(session);
    tandrel::writeFileAtomically(configFile, tandrel::encodeForIpc(*config));
    return removed;
}

} // namespace quillnest
