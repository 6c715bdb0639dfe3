#pragma once

#include "install/doctor_report.h"
#include "install/installation_status.h"
#include "tandrel/config_file.h"

#include <QString>
#include <optional>

namespace quillnest {

// Everything the settings and onboarding screens show, read afresh.
struct SettingsValues {
    tandrel::ConfigFileContents config;
    QString configPath;
    InstallationStatus installation;
    // Raw value of the terminal preference: "automatic", "iterm" or "terminal".
    QString preferredTerminal = QStringLiteral("automatic");
    bool iTermInstalled = false;
    // The terminal resume scripts open in when iTerm2 is not used: on Linux
    // the desktop's terminal.
    QString terminalName = QStringLiteral("Terminal");
    bool launchAtLogin = false;
    // The result of the last repair or set-up step, if one ran.
    std::optional<DoctorReport> doctorReport;
};

} // namespace quillnest
