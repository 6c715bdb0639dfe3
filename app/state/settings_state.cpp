#include "state/settings_state.h"

#include "core/diagnostics.h"
#include "core/qt_convert.h"
#include "install/hook_installer.h"
#include "platform/autostart.h"
#include "sessions/terminal_preference.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace quillnest {
namespace {

std::vector<std::string> withoutAll(std::vector<std::string> list, const std::string& entry) {
    list.erase(std::remove(list.begin(), list.end(), entry), list.end());
    return list;
}

std::vector<std::string>& listOf(tandrel::TandrelConfig& config, PatternList list) {
    return list == PatternList::alwaysAsk ? config.alwaysAskPatterns : config.alwaysAllowPatterns;
}

} // namespace

SettingsState::SettingsState(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_configFile(std::move(dependencies.configFile))
    , m_installer(std::move(dependencies.installer))
    , m_autostart(std::move(dependencies.autostart))
    , m_iTermInstalled(dependencies.iTermInstalled) {}

SettingsState::~SettingsState() = default;

SettingsValues SettingsState::values() const {
    SettingsValues values;
    values.config = m_configFile.read();
    values.configPath = QString::fromStdString(m_configFile.path().string());
    values.installation = InstallationStatus::check(*m_installer);
    values.preferredTerminal = toQString(rawValue(currentTerminalPreference()));
    values.iTermInstalled = m_iTermInstalled;
    values.launchAtLogin = m_autostart->isEnabled();
    values.doctorReport = m_doctorReport;
    return values;
}

void SettingsState::setToolAutoApproved(const QString& tool, bool approved) {
    const auto name = tool.toStdString();
    changeKey("autoApproveTools", [&](const tandrel::TandrelConfig& current) {
        auto tools = withoutAll(current.autoApproveTools, name);
        if (approved) {
            // Switching on keeps the list as it was when the tool is in it already.
            if (tools.size() != current.autoApproveTools.size())
                return current.autoApproveTools;
            tools.push_back(name);
        }
        return tools;
    });
}

void SettingsState::setAutoApproveMaxRisk(tandrel::RiskLevel risk) {
    changeKey("autoApproveMaxRisk", [risk](const tandrel::TandrelConfig&) { return tandrel::rawValue(risk); });
}

void SettingsState::addPattern(PatternList list, const QString& pattern) {
    if (pattern.isEmpty())
        return;
    changeKey(configKey(list), [&](tandrel::TandrelConfig current) {
        auto& patterns = listOf(current, list);
        patterns.push_back(pattern.toStdString());
        return patterns;
    });
}

void SettingsState::removePattern(PatternList list, const QString& pattern) {
    changeKey(configKey(list),
              [&](tandrel::TandrelConfig current) { return withoutAll(listOf(current, list), pattern.toStdString()); });
}

void SettingsState::setApprovalTimeout(qint64 seconds) {
    changeKey("approvalTimeoutSeconds", [seconds](const tandrel::TandrelConfig&) { return seconds; });
}

void SettingsState::setPreferredTerminal(const QString& raw) {
    if (const auto preference = terminalPreferenceFromRaw(raw.toStdString()))
        storeTerminalPreference(*preference);
    emit changed();
}

void SettingsState::setLaunchAtLogin(bool enabled) {
    changeAutostart(enabled);
    emit changed();
}

void SettingsState::repair() {
    m_doctorReport = m_installer->runDoctor();
    emit changed();
}

void SettingsState::uninstall() {
    try {
        HookInstaller::uninstallHook();
    } catch (const std::exception& error) {
        printDiagnostic(QStringLiteral("Hook uninstall failed: ") + QString::fromUtf8(error.what()));
    }
    emit changed();
}

void SettingsState::setUpEverything() {
    changeAutostart(true);
    repair();
}

void SettingsState::changeAutostart(bool enabled) {
    if (!m_autostart->setEnabled(enabled))
        printDiagnostic(QStringLiteral("Autostart change failed"));
}

void SettingsState::changeKey(std::string_view key, const tandrel::ConfigFile::KeyValue& value) {
    try {
        m_configFile.set(key, value);
    } catch (const std::exception& error) {
        printDiagnostic(QStringLiteral("Config save failed: ") + QString::fromUtf8(error.what()));
    }
    emit changed();
}

} // namespace quillnest
