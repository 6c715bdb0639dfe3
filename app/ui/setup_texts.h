#pragma once

#include "install/doctor_issue.h"
#include "install/doctor_report.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace quillnest {

// Names of events or keys as a list for a sentence: "a, b, c".
QString joinedNames(const std::vector<std::string>& names);

// The German line for a problem the doctor left unfixed.
QString doctorIssueLine(const DoctorIssue& issue);

// One line per problem the report left unfixed, with the reason where the
// report knows one; nothing when everything was fixed.
std::optional<QString> setupErrorMessage(const DoctorReport& report);

// "Fehlt: " and the event names; empty when none is missing.
QString missingEventsDetail(const std::vector<std::string>& missingEvents);

// The caption under the resume terminal choice. terminalName names the
// terminal used when iTerm2 is not ("Terminal.app" on macOS).
QString resumeTerminalCaption(const QString& choice, bool iTermInstalled, const QString& terminalName);

} // namespace quillnest
