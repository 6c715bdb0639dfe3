#include "fixed_approval_source.h"
#include "fixed_usage_source.h"
#include "sample_request.h"
#include "ui/approval_card_view.h"
#include "ui/menu_bar_view.h"
#include "ui/usage_section_view.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace quillnest {
namespace {

using view_testing::sampleRequest;

class MenuBarViewTest : public testing::Test {
protected:
    MenuBarView& panel() {
        if (!view) {
            view = std::make_unique<MenuBarView>(approvals, usage);
            view->show();
        }
        return *view;
    }

    CDApprovalRequest addBash(const std::string& command, std::chrono::seconds age) {
        auto request = sampleRequest("PreToolUse", "Bash", "medium", R"({"command":")" + command + "\"}", command);
        request.createdAt = tandrel::currentTime() - age;
        return approvals.add(request);
    }

    bool shown(const char* objectName) { return panel().findChild<QWidget*>(QLatin1String(objectName))->isVisible(); }
    QString text(const char* objectName) { return panel().findChild<QLabel*>(QLatin1String(objectName))->text(); }
    QPushButton* button(const char* objectName) { return panel().findChild<QPushButton*>(QLatin1String(objectName)); }

    view_testing::FixedApprovalSource approvals;
    view_testing::FixedUsageSource usage;
    std::unique_ptr<MenuBarView> view;
};

struct EmptyCase {
    const char* name;
    bool hookEnabled;
    const char* iconName;
    const char* text;
    const char* switchLabel;
};

class EmptyPanelTest : public MenuBarViewTest, public testing::WithParamInterface<EmptyCase> {};

TEST_P(EmptyPanelTest, saysWhyNoRequestIsShown) {
    approvals.setHookEnabled(GetParam().hookEnabled);

    EXPECT_TRUE(shown("emptyState"));
    EXPECT_EQ(panel().findChild<QLabel*>(QStringLiteral("emptyStateIcon"))->property("iconName").toString(),
              QLatin1String(GetParam().iconName));
    EXPECT_EQ(text("emptyStateText"), QString::fromUtf8(GetParam().text));
    EXPECT_EQ(text("hookLabel"), QString::fromUtf8(GetParam().switchLabel));
    EXPECT_EQ(panel().hookSwitch()->isChecked(), GetParam().hookEnabled);
    EXPECT_FALSE(shown("requestList"));
    EXPECT_FALSE(shown("bulkRow"));
    EXPECT_EQ(panel().width(), MenuBarView::panelWidth);
}

INSTANTIATE_TEST_SUITE_P(HookSwitch, EmptyPanelTest,
                         testing::Values(EmptyCase{"on", true, "checkmark.seal", "Keine offenen Anfragen", "Aktiv"},
                                         EmptyCase{"paused", false, "shield.slash", "Hook pausiert", "Pausiert"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuBarViewTest, switchPausesTheHook) {
    QTest::mouseClick(panel().hookSwitch(), Qt::LeftButton);

    EXPECT_FALSE(approvals.hookEnabled());
    EXPECT_EQ(text("hookLabel"), QStringLiteral("Pausiert"));
    EXPECT_EQ(text("emptyStateText"), QStringLiteral("Hook pausiert"));
}

TEST_F(MenuBarViewTest, oneRequestShowsItsCardWithoutCountOrBulkButtons) {
    addBash("make test", std::chrono::seconds(5));

    ASSERT_EQ(panel().cards().size(), 1);
    EXPECT_TRUE(panel().cards().front()->showsActions());
    EXPECT_EQ(panel().cards().front()->style(), ApprovalCardView::Style::compact);
    EXPECT_TRUE(shown("requestList"));
    EXPECT_FALSE(shown("bulkRow"));
    EXPECT_FALSE(shown("emptyState"));
}

TEST_F(MenuBarViewTest, threeRequestsAreCountedAndListedNewestFirst) {
    addBash("eins", std::chrono::seconds(30));
    addBash("drei", std::chrono::seconds(10));
    panel();
    addBash("zwei", std::chrono::seconds(20));

    EXPECT_TRUE(shown("bulkRow"));
    EXPECT_EQ(text("countLabel"), QStringLiteral("3 Anfragen"));
    QStringList summaries;
    for (ApprovalCardView* card : panel().cards())
        summaries.append(QString::fromStdString(card->request().summaryText));
    EXPECT_EQ(summaries, (QStringList{QStringLiteral("drei"), QStringLiteral("zwei"), QStringLiteral("eins")}));
    EXPECT_LE(panel().findChild<QWidget*>(QStringLiteral("requestList"))->height(), MenuBarView::maximumListHeight);
}

// Cards arrive one by one while the panel is open: after each, the list is as
// high as its cards (up to its limit), so every card's buttons can be reached
// without scrolling until the limit is reached.
class ArrivingCardsTest : public MenuBarViewTest, public testing::WithParamInterface<int> {};

TEST_P(ArrivingCardsTest, listGrowsWithEachArrivingCard) {
    panel();
    auto* list = panel().findChild<QScrollArea*>(QStringLiteral("requestList"));
    int previousHeight = 0;
    for (int count = 1; count <= GetParam(); ++count) {
        addBash("make step" + std::to_string(count), std::chrono::seconds(count));
        QApplication::processEvents();

        const int needed = list->widget()->heightForWidth(list->viewport()->width());
        EXPECT_EQ(list->height(), std::min(needed, MenuBarView::maximumListHeight)) << count << " cards";
        EXPECT_GT(list->height(), previousHeight) << count << " cards";
        EXPECT_GE(panel().height(), panel().sizeHint().height()) << "the panel grows with its list";
        previousHeight = list->height();
    }
    if (previousHeight < MenuBarView::maximumListHeight) {
        EXPECT_FALSE(list->verticalScrollBar()->isVisible());
        for (ApprovalCardView* card : panel().cards()) {
            const QPoint bottom =
                card->greenButton()->mapTo(list->viewport(), card->greenButton()->rect().bottomLeft());
            EXPECT_LE(bottom.y(), list->viewport()->height()) << "a card's buttons are hidden below the list";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(OneToFour, ArrivingCardsTest, testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return std::to_string(info.param) + "Cards"; });

// A screen reader may ask for a part of the list that has just gone (the
// scroll bar hides once the list fits its cards): it gets nothing, never a
// part past the list's end.
TEST_F(MenuBarViewTest, listAnswersAScreenReaderOnlyWithPartsItHas) {
    for (int count = 0; count < 6; ++count)
        addBash("make step" + std::to_string(count), std::chrono::seconds(count));
    panel().cards().front()->setExpanded(true);
    auto* list = panel().findChild<QScrollArea*>(QStringLiteral("requestList"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(accessible, nullptr);

    const int parts = accessible->childCount();
    for (int index = 0; index < parts; ++index)
        EXPECT_NE(accessible->child(index), nullptr) << index;
    for (int index : {parts, parts + 1, 40, -1})
        EXPECT_EQ(accessible->child(index), nullptr) << index;
}

TEST_F(MenuBarViewTest, genehmigenOnACardApprovesItAndRemovesTheCard) {
    const auto first = addBash("make deploy", std::chrono::seconds(10));
    const auto second = addBash("make test", std::chrono::seconds(5));
    ApprovalCardView* card = panel().cards().back();
    ASSERT_EQ(card->request().requestId, first.requestId);
    panel().cards().front()->setExpanded(true);

    QTest::mouseClick(card->greenButton(), Qt::LeftButton);

    using Decision = view_testing::FixedApprovalSource::Decision;
    EXPECT_EQ(approvals.decisions, (std::vector<Decision>{{first.requestId, true}}));
    ASSERT_EQ(panel().cards().size(), 1);
    EXPECT_EQ(panel().cards().front()->request().requestId, second.requestId);
    EXPECT_TRUE(panel().cards().front()->isExpanded()) << "the remaining card keeps its state";
    EXPECT_FALSE(shown("bulkRow"));
}

TEST_F(MenuBarViewTest, alleAblehnenDeniesEveryRequest) {
    const auto first = addBash("eins", std::chrono::seconds(10));
    const auto second = addBash("zwei", std::chrono::seconds(5));

    QTest::mouseClick(button("denyAllButton"), Qt::LeftButton);

    using Decision = view_testing::FixedApprovalSource::Decision;
    EXPECT_EQ(approvals.decisions, (std::vector<Decision>{{second.requestId, false}, {first.requestId, false}}));
    EXPECT_TRUE(panel().cards().isEmpty());
    EXPECT_TRUE(shown("emptyState"));
}

TEST_F(MenuBarViewTest, everyOpeningAsksForFreshUsageFigures) {
    panel();
    EXPECT_EQ(usage.staleRefreshCount, 1);

    panel().hide();
    panel().showBeside(QRect());
    EXPECT_EQ(usage.staleRefreshCount, 2);
    EXPECT_EQ(usage.refreshCount, 0) << "opening is no refresh by the user";
}

TEST_F(MenuBarViewTest, footerButtonsAskTheApplicationAndCloseThePanel) {
    for (const char* name : {"dashboardButton", "settingsButton", "quitButton"}) {
        QSignalSpy dashboard(&panel(), &MenuBarView::dashboardRequested);
        QSignalSpy settings(&panel(), &MenuBarView::settingsRequested);
        QSignalSpy quit(&panel(), &MenuBarView::quitRequested);
        panel().show();

        QTest::mouseClick(panel().findChild<QToolButton*>(QLatin1String(name)), Qt::LeftButton);

        const QString which = QLatin1String(name);
        EXPECT_EQ(dashboard.count(), which == QLatin1String("dashboardButton") ? 1 : 0) << name;
        EXPECT_EQ(settings.count(), which == QLatin1String("settingsButton") ? 1 : 0) << name;
        EXPECT_EQ(quit.count(), which == QLatin1String("quitButton") ? 1 : 0) << name;
        EXPECT_FALSE(panel().isVisible()) << name;
    }
}

TEST_F(MenuBarViewTest, aDecisionThatDidNotReachTheAgentIsExplainedInOneLine) {
    auto* line = panel().findChild<QLabel*>(QStringLiteral("decisionProblem"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isHidden());

    approvals.setDecisionProblem(QStringLiteral("Entscheidung nicht übermittelt: <b>voll</b>"));
    EXPECT_FALSE(line->isHidden());
    EXPECT_EQ(line->text(), QStringLiteral("Entscheidung nicht übermittelt: <b>voll</b>"));
    EXPECT_EQ(line->textFormat(), Qt::PlainText);

    approvals.setDecisionProblem({});
    EXPECT_TRUE(line->isHidden());
}

struct PlacementCase {
    const char* name;
    QRect anchor;
    QPoint expected;
};

class PanelPlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(PanelPlacementTest, staysBesideTheAnchorAndOnTheScreen) {
    const QRect screen(0, 0, 1920, 1080);
    EXPECT_EQ(MenuBarView::panelPosition(QSize(380, 500), GetParam().anchor, screen), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Anchors, PanelPlacementTest,
    testing::Values(PlacementCase{"topBarRight", QRect(1800, 0, 24, 24), QPoint(1824 - 380, 28)},
                    PlacementCase{"bottomPanelRight", QRect(1850, 1056, 24, 24), QPoint(1874 - 380, 1056 - 4 - 500)},
                    PlacementCase{"topLeftCorner", QRect(0, 0, 24, 24), QPoint(4, 28)},
                    PlacementCase{"farRightEdge", QRect(1910, 0, 24, 24), QPoint(1920 - 4 - 380, 28)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quillnest
