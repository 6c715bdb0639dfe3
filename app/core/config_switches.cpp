#include "core/config_switches.h"

#include "core/diagnostics.h"

namespace quillnest {

ConfigSwitches::ConfigSwitches(std::filesystem::path configFile)
    : m_configFile(std::move(configFile)) {}

tandrel::TandrelConfig ConfigSwitches::load() const {
    return tandrel::TandrelConfig::load(m_configFile);
}

void ConfigSwitches::setHookEnabled(bool enabled) const {
    auto config = load();
    config.hookDisabled = !enabled;
    save(config);
}

tandrel::TandrelConfig ConfigSwitches::setSessionOverride(const std::string& sessionId,
                                                          std::optional<bool> value) const {
    auto config = load();
    if (value)
        config.sessionOverrides[sessionId] = *value;
    else
        config.sessionOverrides.erase(sessionId);
    save(config);
    return config;
}

void ConfigSwitches::save(const tandrel::TandrelConfig& config) const {
    try {
        config.save(m_configFile);
    } catch (const std::exception& error) {
        printDiagnostic(QStringLiteral("Config save failed: ") + QString::fromUtf8(error.what()));
    }
}

} // namespace quillnest
