#include "ui/approval_status_label.h"
#include "ui/elided_text_label.h"
#include "ui/event_type_badge.h"
#include "ui/risk_badge.h"
#include "ui/tool_summary_view.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <optional>

namespace quillnest {
namespace {

// A shown window, so that visibility is what a user would see.
class ShownParent : public testing::Test {
protected:
    void SetUp() override {
        window.setLayout(new QVBoxLayout);
        window.show();
    }
    template <typename Widget>
    Widget* add(Widget* widget) {
        window.layout()->addWidget(widget);
        // A widget added to a shown window appears with the next event loop pass.
        QCoreApplication::processEvents();
        return widget;
    }
    QWidget window;
};

TEST_F(ShownParent, eventTypeBadgeRendersNothingForToolCallsAndUnknownEvents) {
    for (const char* eventType : {"PreToolUse", "", "SessionStart", "stop"}) {
        auto* badge = add(new EventTypeBadge(QLatin1String(eventType)));
        EXPECT_FALSE(badge->isVisible()) << eventType;
        EXPECT_EQ(badge->sizeHint(), QSize(0, 0)) << eventType;
        EXPECT_TRUE(badge->text().isEmpty()) << eventType;
    }
}

TEST_F(ShownParent, eventTypeBadgeNamesTheOtherEvents) {
    auto* badge = add(new EventTypeBadge(QStringLiteral("PermissionRequest")));
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->text(), QStringLiteral("Berechtigung"));
    EXPECT_EQ(badge->iconName(), QStringLiteral("lock.shield"));
    EXPECT_EQ(badge->accessibleName(), QStringLiteral("Berechtigung"));

    badge->setEventType(QStringLiteral("PreToolUse"));
    EXPECT_FALSE(badge->isVisible());
    badge->setEventType(QStringLiteral("Stop"));
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->text(), QStringLiteral("Claude will stoppen"));
    EXPECT_EQ(EventTypeBadge::text(QStringLiteral("Elicitation")), QStringLiteral("MCP-Eingabe"));
}

TEST_F(ShownParent, badgeBuiltBeforeItsParentStillAppears) {
    auto* badge = new RiskBadge(tandrel::RiskLevel::high);
    add(badge);
    EXPECT_TRUE(badge->isVisible());
}

TEST(RiskText, unknownRawTextCountsAsMedium) {
    EXPECT_EQ(riskLevelOrMedium(QStringLiteral("low")), tandrel::RiskLevel::low);
    EXPECT_EQ(riskLevelOrMedium(QStringLiteral("high")), tandrel::RiskLevel::high);
    EXPECT_EQ(riskLevelOrMedium(QStringLiteral("critical")), tandrel::RiskLevel::critical);
    for (const char* raw : {"", "HIGH", "severe", " low"})
        EXPECT_EQ(riskLevelOrMedium(QLatin1String(raw)), tandrel::RiskLevel::medium) << raw;
}

TEST(RiskBadgeContent, showsTheUpperCaseLevelWithItsShield) {
    RiskBadge badge(tandrel::RiskLevel::critical);
    EXPECT_EQ(badge.text(), QStringLiteral("CRITICAL"));
    EXPECT_EQ(badge.iconName(), QStringLiteral("xmark.shield.fill"));
    EXPECT_EQ(badge.colour(), themeColor(ThemeColor::red));
    badge.setLevel(riskLevelOrMedium(QStringLiteral("bogus")));
    EXPECT_EQ(badge.text(), QStringLiteral("MEDIUM"));
    EXPECT_EQ(badge.iconName(), QStringLiteral("shield"));
    EXPECT_EQ(badge.colour(), themeColor(ThemeColor::yellow));
    EXPECT_EQ(RiskBadge::text(tandrel::RiskLevel::low), QStringLiteral("LOW"));
    EXPECT_EQ(RiskBadge::iconName(tandrel::RiskLevel::high), QStringLiteral("exclamationmark.shield"));
}

struct StatusCase {
    const char* name;
    const char* status;
    std::optional<const char*> respondedBy;
    const char* icon;
    const char* shown;
    ThemeColor colour;
};

class StatusLabels : public testing::TestWithParam<StatusCase> {};

TEST_P(StatusLabels, showIconTextAndResponder) {
    const StatusCase& c = GetParam();
    std::optional<QString> respondedBy;
    if (c.respondedBy)
        respondedBy = QString::fromUtf8(*c.respondedBy);
    ApprovalStatusLabel label(QString::fromUtf8(c.status), respondedBy);
    const auto presentation = ApprovalStatusLabel::presentation(QString::fromUtf8(c.status));
    EXPECT_EQ(presentation.iconName, QString::fromUtf8(c.icon));
    EXPECT_EQ(presentation.colour, c.colour);
    EXPECT_EQ(label.displayText(), QString::fromUtf8(c.shown));
    EXPECT_EQ(label.accessibleName(), QString::fromUtf8(c.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, StatusLabels,
    testing::Values(
        StatusCase{"approvedByHost", "approved", "mac-mini", "checkmark.circle.fill", "Genehmigt · mac-mini",
                   ThemeColor::green},
        StatusCase{"approvedWithoutResponder", "approved", std::nullopt, "checkmark.circle.fill", "Genehmigt",
                   ThemeColor::green},
        StatusCase{"deniedRemotely", "denied", "iPhone", "xmark.circle.fill", "Abgelehnt · iPhone", ThemeColor::red},
        StatusCase{"expired", "expired", std::nullopt, "clock.badge.xmark", "Abgelaufen", ThemeColor::orange},
        StatusCase{"emptyResponderAddsNoDot", "denied", "", "xmark.circle.fill", "Abgelehnt", ThemeColor::red},
        StatusCase{"autoApprovedShowsRawText", "autoApproved", "hook", "questionmark.circle", "autoApproved",
                   ThemeColor::secondary},
        StatusCase{"pending", "pending", std::nullopt, "questionmark.circle", "pending", ThemeColor::secondary},
        StatusCase{"statusIsCaseSensitive", "Approved", std::nullopt, "questionmark.circle", "Approved",
                   ThemeColor::secondary}),
    [](const testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

TEST(ToolSummary, showsLabelBadgesAndSummary) {
    ToolSummaryView view(QStringLiteral("Bash"), QStringLiteral("git push --force"), tandrel::RiskLevel::high,
                         QStringLiteral("PermissionRequest"));
    auto* label = view.findChild<QLabel*>(QStringLiteral("toolLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Shell-Befehl"));
    EXPECT_EQ(view.findChild<RiskBadge*>()->text(), QStringLiteral("HIGH"));
    EXPECT_EQ(view.findChild<EventTypeBadge*>()->text(), QStringLiteral("Berechtigung"));
    auto* summary = view.findChild<ElidedTextLabel*>(QStringLiteral("toolSummary"));
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->text(), QStringLiteral("git push --force"));
    EXPECT_TRUE(QFontInfo(summary->font()).fixedPitch());
    EXPECT_EQ(summary->maximumLines(), 2);
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Shell-Befehl: git push --force"));
}

TEST(ToolSummary, emptySummaryHidesTheSecondLine) {
    ToolSummaryView view(QStringLiteral("Read"), QStringLiteral("/etc/hosts"), tandrel::RiskLevel::low,
                         QStringLiteral("PreToolUse"));
    view.show();
    auto* summary = view.findChild<ElidedTextLabel*>(QStringLiteral("toolSummary"));
    EXPECT_TRUE(summary->isVisible());
    EXPECT_FALSE(QFontInfo(summary->font()).fixedPitch());
    view.setSummary({});
    EXPECT_FALSE(summary->isVisible());
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Datei lesen"));
}

TEST(ElidedText, cutsLongTextToTheLineLimit) {
    ElidedTextLabel label;
    label.setText(QString(2000, QLatin1Char('x')).replace(QStringLiteral("xxxxx"), QStringLiteral("xxxx ")));
    const int lineSpacing = label.fontMetrics().lineSpacing();
    EXPECT_EQ(label.heightForWidth(200), 2 * lineSpacing);
    label.setMaximumLines(3);
    EXPECT_EQ(label.heightForWidth(200), 3 * lineSpacing);
    label.setText(QStringLiteral("kurz"));
    EXPECT_EQ(label.heightForWidth(200), lineSpacing);
    label.setText({});
    EXPECT_EQ(label.heightForWidth(200), 0);
}

} // namespace
} // namespace quillnest
