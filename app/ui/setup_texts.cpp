#include "ui/setup_texts.h"

#include "install/hook_installer.h"

#include <QStringList>

namespace quillnest {
QString joinedNames(const std::vector<std::string>& names) {
    QStringList list;
    for (const auto& name : names)
        list << QString::fromStdString(name);
    return list.join(QStringLiteral(", "));
}

QString doctorIssueLine(const DoctorIssue& issue) {
    switch (issue.kind()) {
    case DoctorIssue::Case::configMissing:
        return QStringLiteral("config.json fehlt");
    case DoctorIssue::Case::directoriesMissing:
        return QStringLiteral("IPC-Verzeichnisse fehlen");
    case DoctorIssue::Case::hookOutdated:
        return QStringLiteral("tandrel-hook veraltet — neue Version verfügbar");
    case DoctorIssue::Case::hookMissing:
        return QStringLiteral("tandrel-hook nicht installiert");
    case DoctorIssue::Case::eventsNotRegistered:
        return QStringLiteral("Hook-Events nicht registriert: ") + joinedNames(issue.events());
    }
    return {};
}

std::optional<QString> setupErrorMessage(const DoctorReport& report) {
    QStringList lines;
    for (const auto& issue : HookInstaller::remainingIssues(report.issues, report.fixed)) {
        QString line = doctorIssueLine(issue);
        if (const auto reason = report.reasons.find(issue.kind()); reason != report.reasons.end())
            line += QStringLiteral(" — ") + QString::fromStdString(reason->second);
        lines << line;
    }
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(u'\n');
}

QString missingEventsDetail(const std::vector<std::string>& missingEvents) {
    return missingEvents.empty() ? QString() : QStringLiteral("Fehlt: ") + joinedNames(missingEvents);
}

QString resumeTerminalCaption(const QString& choice, bool iTermInstalled, const QString& terminalName) {
    if (choice == QStringLiteral("iterm"))
        return iTermInstalled
                   ? QStringLiteral("Neue Resume-Fenster öffnen in iTerm2.")
                   : QStringLiteral("iTerm2 ist nicht installiert — es wird %1 verwendet.").arg(terminalName);
    if (choice == QStringLiteral("terminal"))
        return QStringLiteral("Neue Resume-Fenster öffnen in %1.").arg(terminalName);
    return QStringLiteral("Aktuell: %1 — iTerm2 wird bevorzugt, wenn installiert.")
        .arg(iTermInstalled ? QStringLiteral("iTerm2") : terminalName);
}

} // namespace quillnest
