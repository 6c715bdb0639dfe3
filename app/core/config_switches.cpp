#include "core/config_switches.h"

#include "core/diagnostics.h"

namespace quillnest {

ConfigSwitches::ConfigSwitches(std::filesystem::path configFile)
    : m_file(std::move(configFile)) {}

// Loaded before every expiry check: a broken file is reported once, not
// every few seconds.
tandrel::TandrelConfig ConfigSwitches::load() const {
    std::string failure;
    auto config = tandrel::TandrelConfig::load(m_file.path(), &failure);
    if (!failure.empty() && failure != m_lastFailure)
        printDiagnostic(QStringLiteral("Config unreadable, defaults used: ") + QString::fromStdString(failure));
    m_lastFailure = failure;
    return config;
}

bool ConfigSwitches::setHookEnabled(bool enabled) const {
    write([&] { return m_file.set("hookDisabled", !enabled); });
    return !load().hookDisabled;
}

std::map<std::string, bool> ConfigSwitches::setSessionOverride(const std::string& sessionId,
                                                               std::optional<bool> value) const {
    write([&] { return m_file.setSessionOverride(sessionId, value); });
    return m_file.read().config.sessionOverrides;
}

template <typename Change>
void ConfigSwitches::write(const Change& change) const {
    try {
        if (!change())
            printDiagnostic(QStringLiteral("Config unchanged, not a JSON object: ") +
                            QString::fromStdString(m_file.path().string()));
    } catch (const std::exception& error) {
        printDiagnostic(QStringLiteral("Config save failed: ") + QString::fromUtf8(error.what()));
    }
}

} // namespace quillnest
