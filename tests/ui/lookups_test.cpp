#include "ui/approval_hint.h"
#include "ui/event_type_badge.h"
#include "ui/icon_catalog.h"
#include "ui/risk_badge.h"
#include "ui/tool_summary_view.h"

#include <gtest/gtest.h>
#include <optional>

namespace quillnest {
namespace {

struct ToolCase {
    const char* name;
    const char* toolName;
    const char* icon;
    const char* label;
};

class ToolLookups : public testing::TestWithParam<ToolCase> {};

TEST_P(ToolLookups, giveIconAndLabelByExactName) {
    const QString toolName = QString::fromUtf8(GetParam().toolName);
    EXPECT_EQ(ToolSummaryView::icon(toolName), QString::fromUtf8(GetParam().icon));
    EXPECT_EQ(ToolSummaryView::label(toolName), QString::fromUtf8(GetParam().label));
    EXPECT_TRUE(hasIcon(ToolSummaryView::icon(toolName)));
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ToolLookups,
    testing::Values(
        ToolCase{"Read", "Read", "doc.text", "Datei lesen"}, ToolCase{"Edit", "Edit", "pencil", "Datei bearbeiten"},
        ToolCase{"Write", "Write", "doc.badge.plus", "Datei schreiben"},
        ToolCase{"Bash", "Bash", "terminal", "Shell-Befehl"}, ToolCase{"Glob", "Glob", "magnifyingglass", "Dateisuche"},
        ToolCase{"Grep", "Grep", "text.magnifyingglass", "Textsuche"},
        ToolCase{"Agent", "Agent", "person.2", "Sub-Agent"}, ToolCase{"WebFetch", "WebFetch", "globe", "Web-Abruf"},
        ToolCase{"WebSearch", "WebSearch", "globe.magnifyingglass", "Web-Suche"},
        ToolCase{"Stop", "Stop", "stop.circle", "Stop"},
        ToolCase{"Elicitation", "Elicitation", "questionmark.bubble", "Elicitation"},
        ToolCase{"ExitPlanMode", "ExitPlanMode", "wrench", "Plan genehmigen"},
        ToolCase{"EnterPlanMode", "EnterPlanMode", "wrench", "Planungsmodus"},
        ToolCase{"unknownMcpTool", "mcp__github__create_issue", "wrench", "mcp__github__create_issue"},
        ToolCase{"toolNameIsCaseSensitive", "bash", "wrench", "bash"}, ToolCase{"emptyToolName", "", "wrench", ""}),
    [](const testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.name); });

struct HintCase {
    const char* name;
    const char* eventType;
    const char* toolName;
    std::optional<const char*> hint;
};

class ApproveHints : public testing::TestWithParam<HintCase> {};

TEST_P(ApproveHints, tellWhatApprovingDoes) {
    const HintCase& c = GetParam();
    const auto hint = approveHint(QString::fromUtf8(c.eventType), QString::fromUtf8(c.toolName));
    if (c.hint)
        EXPECT_EQ(hint, QString::fromUtf8(*c.hint));
    else
        EXPECT_EQ(hint, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    EventsAndTools, ApproveHints,
    testing::Values(
        HintCase{"stop", "Stop", "Stop", "Claude darf aufhören zu arbeiten"},
        HintCase{"permissionForBash", "PermissionRequest", "Bash", "Berechtigung wird erteilt"},
        HintCase{"permissionForUnknownTool", "PermissionRequest", "Frobnicate", "Berechtigung wird erteilt"},
        HintCase{"elicitation", "Elicitation", "Elicitation", "MCP-Eingabe wird akzeptiert"},
        HintCase{"exitPlanMode", "PreToolUse", "ExitPlanMode",
                 "Plan wird ausgeführt — Claude startet mit der Implementierung"},
        HintCase{"enterPlanMode", "PreToolUse", "EnterPlanMode", "Claude darf in den Planungsmodus wechseln"},
        HintCase{"bash", "PreToolUse", "Bash", "Shell-Befehl wird ausgeführt"},
        HintCase{"write", "PreToolUse", "Write", "Datei wird erstellt/überschrieben"},
        HintCase{"edit", "PreToolUse", "Edit", "Datei wird bearbeitet"},
        HintCase{"agent", "PreToolUse", "Agent", "Sub-Agent wird gestartet"},
        HintCase{"webFetch", "PreToolUse", "WebFetch", "URL wird abgerufen"},
        HintCase{"webSearch", "PreToolUse", "WebSearch", "Web-Suche wird ausgeführt"},
        HintCase{"readHasNoHint", "PreToolUse", "Read", std::nullopt},
        HintCase{"unknownToolHasNoHint", "PreToolUse", "mcp__x__y", std::nullopt},
        HintCase{"unknownEventFallsToTool", "SessionStart", "Bash", "Shell-Befehl wird ausgeführt"},
        HintCase{"eventTypeIsCaseSensitive", "stop", "Glob", std::nullopt}),
    [](const testing::TestParamInfo<HintCase>& info) { return std::string(info.param.name); });

TEST(BadgeIcons, everyIconTheBadgesUseIsEmbedded) {
    for (auto level :
         {tandrel::RiskLevel::low, tandrel::RiskLevel::medium, tandrel::RiskLevel::high, tandrel::RiskLevel::critical})
        EXPECT_TRUE(hasIcon(RiskBadge::iconName(level))) << RiskBadge::text(level).toStdString();
    for (const char* eventType : {"PermissionRequest", "Stop", "Elicitation"})
        EXPECT_TRUE(hasIcon(EventTypeBadge::iconName(QLatin1String(eventType)))) << eventType;
}

} // namespace
} // namespace quillnest
