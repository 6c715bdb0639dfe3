#pragma once

#include "tandrel/config_file.h"
#include "tandrel/tandrel_config.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace quillnest {

// The switches the application changes in config.json: the hook as a whole
// and the per-session overrides, each through the one way of changing the
// file (tandrel::ConfigFile). A failed write, or a damaged file left alone,
// is reported as a diagnostic.
class ConfigSwitches {
public:
    explicit ConfigSwitches(std::filesystem::path configFile);

    // The whole configuration as it is on disk (defaults when unreadable,
    // said in one diagnostic line until the file changes).
    tandrel::TandrelConfig load() const;

    // Returns the switch as the hook now reads it.
    bool setHookEnabled(bool enabled) const;
    // Sets the session's override, or removes it when value is absent;
    // returns the overrides as the file now holds them.
    std::map<std::string, bool> setSessionOverride(const std::string& sessionId, std::optional<bool> value) const;

private:
    template <typename Change>
    void write(const Change& change) const;

    tandrel::ConfigFile m_file;
    mutable std::string m_lastFailure;
};

} // namespace quillnest
