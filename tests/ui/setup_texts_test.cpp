#include "ui/setup_texts.h"

#include <gtest/gtest.h>

namespace quillnest {
namespace {

struct CaptionCase {
    const char* name;
    QString choice;
    bool iTermInstalled;
    QString caption;
};

class ResumeTerminalCaption : public testing::TestWithParam<CaptionCase> {};

TEST_P(ResumeTerminalCaption, SaysWhereResumeWindowsOpen) {
    EXPECT_EQ(resumeTerminalCaption(GetParam().choice, GetParam().iTermInstalled, QStringLiteral("Terminal")),
              GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(
    SetupTexts, ResumeTerminalCaption,
    testing::Values(CaptionCase{"ITermInstalled", QStringLiteral("iterm"), true,
                                QStringLiteral("Neue Resume-Fenster öffnen in iTerm2.")},
                    CaptionCase{"ITermMissing", QStringLiteral("iterm"), false,
                                QStringLiteral("iTerm2 ist nicht installiert — es wird Terminal verwendet.")},
                    CaptionCase{"TerminalChosen", QStringLiteral("terminal"), true,
                                QStringLiteral("Neue Resume-Fenster öffnen in Terminal.")},
                    CaptionCase{"AutomaticWithITerm", QStringLiteral("automatic"), true,
                                QStringLiteral("Aktuell: iTerm2 — iTerm2 wird bevorzugt, wenn installiert.")},
                    CaptionCase{"UnknownValueReadsAsAutomatic", QStringLiteral("kitty"), false,
                                QStringLiteral("Aktuell: Terminal — iTerm2 wird bevorzugt, wenn installiert.")}),
    [](const testing::TestParamInfo<CaptionCase>& info) { return std::string(info.param.name); });

TEST(SetupErrorMessage, OneLinePerUnfixedIssueWithTheReasonWhereKnown) {
    DoctorReport report;
    report.issues = {DoctorIssue::hookMissing(), DoctorIssue::directoriesMissing(),
                     DoctorIssue::eventsNotRegistered({"PreToolUse", "Stop"}), DoctorIssue::configMissing()};
    report.fixed = {DoctorIssue::directoriesMissing()};
    report.reasons[DoctorIssue::Case::eventsNotRegistered] = "/h/.claude/settings.json ist kein gültiges JSON";

    EXPECT_EQ(setupErrorMessage(report),
              QStringLiteral("tandrel-hook nicht installiert\n"
                             "Hook-Events nicht registriert: PreToolUse, Stop — /h/.claude/settings.json ist kein "
                             "gültiges JSON\n"
                             "config.json fehlt"));
    report.fixed = report.issues;
    EXPECT_EQ(setupErrorMessage(report), std::nullopt);
    EXPECT_EQ(doctorIssueLine(DoctorIssue::hookOutdated()),
              QStringLiteral("tandrel-hook veraltet — neue Version verfügbar"));
}

} // namespace
} // namespace quillnest
