#pragma once

#include "state/pattern_list.h"
#include "state/settings_values.h"
#include "tandrel/config_file.h"
#include "tandrel/risk_level.h"

#include <QObject>
#include <filesystem>
#include <memory>

namespace quillnest {

class Autostart;
class HookInstaller;

// The operations of the settings and onboarding screens. Every change of
// config.json goes through tandrel::ConfigFile, so it changes one key of the
// file as it is on disk at that moment and never writes back a stale copy of
// the others; `changed` then tells the screens to read everything afresh.
// Lives on the main thread; no operation throws.
class SettingsState : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        std::filesystem::path configFile;
        std::shared_ptr<HookInstaller> installer;
        std::shared_ptr<Autostart> autostart;
        // Whether the resume terminal iTerm2 exists here.
        bool iTermInstalled = false;
    };

    explicit SettingsState(Dependencies dependencies, QObject* parent = nullptr);
    ~SettingsState() override;

    SettingsValues values() const;

    void setToolAutoApproved(const QString& tool, bool approved);
    void setAutoApproveMaxRisk(tandrel::RiskLevel risk);
    // Appends the text exactly as given; an empty text is ignored.
    void addPattern(PatternList list, const QString& pattern);
    // Removes every entry equal to the pattern.
    void removePattern(PatternList list, const QString& pattern);
    void setApprovalTimeout(qint64 seconds);
    void setPreferredTerminal(const QString& raw);
    void setLaunchAtLogin(bool enabled);
    void repair();
    void uninstall();
    // Repairs everything and lets the desktop start the application at login.
    void setUpEverything();

signals:
    void changed();

private:
    void changeKey(std::string_view key, const tandrel::ConfigFile::KeyValue& value);
    void changeAutostart(bool enabled);

    tandrel::ConfigFile m_configFile;
    std::shared_ptr<HookInstaller> m_installer;
    std::shared_ptr<Autostart> m_autostart;
    bool m_iTermInstalled;
    std::optional<DoctorReport> m_doctorReport;
};

} // namespace quillnest
