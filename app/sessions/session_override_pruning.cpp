#include "sessions/session_override_pruning.h"

#include "tandrel/config_file.h"

namespace quillnest {

std::vector<std::string> pruneSessionOverrides(const std::filesystem::path& configFile,
                                               const std::set<std::string>& keeping) {
    return tandrel::ConfigFile(configFile).removeSessionOverrides([&keeping](const std::string& sessionId) {
        return !keeping.contains(sessionId);
    });
}

} // namespace quillnest
