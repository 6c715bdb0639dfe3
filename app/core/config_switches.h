#pragma once

#include "tandrel/tandrel_config.h"

#include <filesystem>
#include <optional>
#include <string>

namespace quillnest {

// The switches the application changes in config.json: the hook as a whole
// and the per-session overrides. Each change reads the file as it is on disk
// at that moment and writes it back with only that switch changed; a failed
// write is reported as a diagnostic and leaves the file as it was.
class ConfigSwitches {
public:
    explicit ConfigSwitches(std::filesystem::path configFile);

    // The whole configuration as it is on disk (defaults when unreadable).
    tandrel::TandrelConfig load() const;

    void setHookEnabled(bool enabled) const;
    // Sets the session's override, or removes it when value is absent; returns
    // the configuration as written.
    tandrel::TandrelConfig setSessionOverride(const std::string& sessionId, std::optional<bool> value) const;

private:
    void save(const tandrel::TandrelConfig& config) const;

    std::filesystem::path m_configFile;
};

} // namespace quillnest
