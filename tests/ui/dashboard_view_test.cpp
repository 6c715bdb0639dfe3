#include "fixed_usage_source.h"
#include "sample_request.h"
#include "ui/approval_card_view.h"
#include "ui/dashboard_header.h"
#include "ui/dashboard_view.h"
#include "ui/expandable_glass_card.h"
#include "ui/session_appearance.h"
#include "ui/session_detail_overlay.h"
#include "ui/session_row.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace quillnest {
namespace {

using namespace std::chrono_literals;

const QDateTime now = QDateTime(QDate(2026, 12, 13), QTime(9, 0), Qt::UTC);

ScannedSession scanned(const std::string& id, std::optional<std::string> directory, bool isOpen,
                       std::chrono::seconds idle) {
    ScannedSession session;
    session.id = id;
    session.transcriptPath = "/home/u/.claude/projects/p/" + id + ".jsonl";
    session.workingDirectory = std::move(directory);
    session.title = "Tests reparieren";
    session.lastActivity =
        std::chrono::system_clock::time_point(std::chrono::milliseconds(now.toMSecsSinceEpoch())) - idle;
    session.isOpen = isOpen;
    if (isOpen)
        session.tty = "/dev/pts/7";
    return session;
}

QString labelText(const QWidget& widget, const char* objectName) {
    const auto* label = widget.findChild<QLabel*>(QString::fromLatin1(objectName));
    return label && label->isVisibleTo(&widget) ? label->text() : QString();
}

struct NameCase {
    const char* name;
    std::optional<std::string> directory;
    const char* projectName;
    const char* initials;
};

class ProjectNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(ProjectNameTest, NameAndInitialsFollowTheWorkingDirectory) {
    const QString project = SessionAppearance::projectName(GetParam().directory);
    EXPECT_EQ(project, QString::fromUtf8(GetParam().projectName));
    EXPECT_EQ(SessionAppearance::initials(project), QString::fromUtf8(GetParam().initials));
}

INSTANTIATE_TEST_SUITE_P(Directories, ProjectNameTest,
                         testing::Values(NameCase{"lastComponent", "/home/u/quillnest", "quillnest", "QU"},
                                         NameCase{"trailingSlash", "/home/u/web-app/", "web-app", "WE"},
                                         NameCase{"punctuationDropped", "/src/-_x.2", "-_x.2", "X2"},
                                         NameCase{"digitsCount", "/src/42 Tage", "42 Tage", "42"},
                                         NameCase{"unicodeLettersUpperCased", "/src/über", "über", "ÜB"},
                                         NameCase{"oneLetter", "/src/z", "z", "Z"},
                                         NameCase{"noLetterAtAll", "/src/--", "--", ""}, NameCase{"root", "/", "/", ""},
                                         NameCase{"empty", "", "Unbekannt", "UN"},
                                         NameCase{"absent", std::nullopt, "Unbekannt", "UN"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ColourCase {
    const char* name;
    const char* projectName;
    int hue;
};

class ProjectColourTest : public testing::TestWithParam<ColourCase> {};

TEST_P(ProjectColourTest, HueComesFromTheDjb2HashOfTheName) {
    const QColor colour = SessionAppearance::projectColor(QString::fromUtf8(GetParam().projectName));
    EXPECT_NEAR(colour.hsvHueF() * 360, GetParam().hue, 0.01);
    EXPECT_NEAR(colour.hsvSaturationF(), 0.5, 0.005);
    EXPECT_NEAR(colour.valueF(), 0.88, 0.005);
    EXPECT_EQ(colour.alphaF(), 1.0);
}

// Hues worked out apart from the code: djb2 over the UTF-8 bytes, 64-bit wrap-around, mod 360.
INSTANTIATE_TEST_SUITE_P(Names, ProjectColourTest,
                         testing::Values(ColourCase{"emptyName", "", 341}, ColourCase{"unbekannt", "Unbekannt", 155},
                                         ColourCase{"oneByte", "a", 190}, ColourCase{"multiByte", "ü", 332},
                                         ColourCase{"longNameWraps", "a-very-long-project-name-indeed", 118}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LiveCase {
    const char* name;
    bool isOpen;
    std::chrono::seconds idle;
    const char* rowStatus;
    const char* detailStatus;
};

class LiveStatusTest : public testing::TestWithParam<LiveCase> {};

TEST_P(LiveStatusTest, RowAndDetailSayWhetherTheAgentWorks) {
    const RelativeTimeText::Clock clock = [] {
        return now;
    };
    const SessionListing listing{scanned("A", "/src/app", GetParam().isOpen, GetParam().idle)};
    const SessionRow row(listing, clock);
    SessionDetailOverlay detail(listing, clock, true);
    detail.reveal();

    EXPECT_EQ(labelText(row, "liveStatus"), QString::fromUtf8(GetParam().rowStatus));
    EXPECT_EQ(labelText(detail, "detailLiveStatus"), QString::fromUtf8(GetParam().detailStatus));
}

INSTANTIATE_TEST_SUITE_P(Sessions, LiveStatusTest,
                         testing::Values(LiveCase{"justActive", true, 10s, "arbeitet", "arbeitet gerade"},
                                         LiveCase{"lastSecondOfWork", true, 179s, "arbeitet", "arbeitet gerade"},
                                         LiveCase{"idleThreeMinutes", true, 180s, "offen", "Terminal offen"},
                                         LiveCase{"idleLong", true, 3h, "offen", "Terminal offen"},
                                         LiveCase{"closed", false, 10s, "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SessionRowTest, ShowsPendingCountOverrideAndIsNamedByProjectAndTitle) {
    SessionListing listing{scanned("A", "/src/app", true, 10s)};
    listing.pendingCount = 3;
    listing.hookOverride = false;
    const SessionRow row(listing, {});

    EXPECT_EQ(row.accessibleName(), QStringLiteral("app – Tests reparieren"));
    EXPECT_EQ(labelText(row, "pendingBadge"), QStringLiteral("3 offen"));
    const auto* shield = row.findChild<QLabel*>(QStringLiteral("overrideIndicator"));
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->toolTip(), QStringLiteral("Tandrel-Hook für diese Session stumm"));
    ASSERT_NE(row.terminalButton(), nullptr);
    EXPECT_EQ(row.terminalButton()->accessibleName(), QStringLiteral("Terminal-Tab dieser Session zeigen"));
    EXPECT_EQ(row.resumeButton()->accessibleName(), QStringLiteral("Im Terminal fortsetzen (claude --resume)"));
}

TEST(SessionRowTest, MenuOffersWikiAndTerminalOnlyWhenTheyExist) {
    const auto texts = [](const SessionListing& listing) {
        SessionRow row(listing, {});
        std::vector<std::string> found;
        for (const QAction* action : row.buildContextMenu()->actions())
            if (!action->text().isEmpty())
                found.push_back(action->text().toStdString());
        return found;
    };
    SessionListing open{scanned("A", "/src/app", true, 10s)};
    open.wikiUrl = QUrl(QStringLiteral("http://localhost:8080/projects/app"));
    const SessionListing closed{scanned("B", "/src/app", false, 10s)};

    EXPECT_EQ(texts(open),
              (std::vector<std::string>{"Projekt im Wiki öffnen", "Im Terminal fortsetzen", "Terminal-Tab zeigen",
                                        "Session-ID kopieren", "Transcript im Finder zeigen", "Tandrel-Hook",
                                        "Automatisch (globaler Schalter)", "Immer aktiv", "Stumm"}));
    EXPECT_EQ(texts(closed),
              (std::vector<std::string>{"Im Terminal fortsetzen", "Session-ID kopieren", "Transcript im Finder zeigen",
                                        "Tandrel-Hook", "Automatisch (globaler Schalter)", "Immer aktiv", "Stumm"}));
}

class DashboardViewTest : public testing::Test {
protected:
    DashboardViewTest() {
        view.setClock([] { return now; });
        view.setReduceMotion(true);
        view.resize(860, 640);
    }

    SessionDetailOverlay& open(const SessionListing& listing) {
        view.setSessions({listing});
        view.show();
        view.openSession(listing.session);
        return *view.detail();
    }

    view_testing::FixedUsageSource usage;
    DashboardView view{usage};
};

TEST_F(DashboardViewTest, HistoryShowsTheFirst25AndCountsTheRest) {
    auto& detail = open(SessionListing{scanned("A", "/src/app", false, 1h)});
    std::vector<CDApprovalRequest> history;
    for (int index = 0; index < 30; ++index)
        history.push_back(
            view_testing::sampleRequest("PreToolUse", "Bash", "low", "{}", "echo " + std::to_string(index)));

    detail.setHistory(history, std::nullopt);

    EXPECT_EQ(detail.historyCards().size(), 25);
    EXPECT_EQ(detail.historyCards().front()->request(), history.front());
    EXPECT_FALSE(detail.historyCards().front()->showsActions());
    EXPECT_EQ(detail.hiddenEntriesText(), QStringLiteral("5 ältere Einträge ausgeblendet"));
    EXPECT_EQ(detail.historyCard()->header()->text(), QStringLiteral("Approval-Verlauf (30)"));

    history.resize(25);
    detail.setHistory(history, std::nullopt);
    EXPECT_EQ(detail.historyCards().size(), 25);
    EXPECT_TRUE(detail.hiddenEntriesText().isEmpty());
}

TEST_F(DashboardViewTest, EscClosesTheDetailAndASecondEscDoesNothing) {
    auto& detail = open(SessionListing{scanned("A", "/src/app", false, 1h)});
    QSignalSpy closed(&view, &DashboardView::sessionClosed);
    ASSERT_TRUE(detail.isBodySettled());
    EXPECT_FALSE(view.sessionRows().front()->isVisibleTo(&view));

    QTest::keyClick(static_cast<QWidget*>(detail.backButton()), Qt::Key_Escape);
    EXPECT_EQ(view.detail(), nullptr);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(view.sessionRows().front()->isVisibleTo(&view));

    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(view.isVisible());
    EXPECT_FALSE(view.selectedSession());
}

TEST_F(DashboardViewTest, WithMotionTheDetailAppearsInStages) {
    view.setReduceMotion(false);
    auto& detail = open(SessionListing{scanned("A", "/src/app", false, 1h)});

    EXPECT_FALSE(detail.isBodyVisible());
    EXPECT_FALSE(detail.isBodySettled());
    QTRY_VERIFY(detail.isBodySettled());
    EXPECT_TRUE(detail.isBodyVisible());
}

TEST_F(DashboardViewTest, NoSessionsSaysSoAndSessionsListInTheirOrder) {
    EXPECT_EQ(view.emptySessionsText(), QStringLiteral("Keine Claude-Code-Sitzungen der letzten 30 Tage gefunden."));

    view.setSessions({SessionListing{scanned("A", "/src/b", false, 1h)}, SessionListing{scanned("B", {}, false, 2h)}});

    EXPECT_TRUE(view.emptySessionsText().isEmpty());
    ASSERT_EQ(view.sessionRows().size(), 2);
    EXPECT_EQ(view.sessionRows()[0]->accessibleName(), QStringLiteral("b – Tests reparieren"));
    EXPECT_EQ(view.sessionRows()[1]->accessibleName(), QStringLiteral("Unbekannt – Tests reparieren"));
}

TEST_F(DashboardViewTest, PendingSectionShowsOnlyWithRequestsAndBulkButtonsFromTwo) {
    view.show();
    const auto section = [this] {
        return view.findChild<QWidget*>(QStringLiteral("pendingSection"));
    };
    const auto bulk = [this] {
        return view.findChild<QPushButton*>(QStringLiteral("approveAllButton"));
    };
    EXPECT_FALSE(section()->isVisible());

    view.setPendingRequests({{view_testing::sampleRequest("PreToolUse", "Bash", "low", "{}", "make"), std::nullopt}});
    EXPECT_TRUE(section()->isVisible());
    EXPECT_FALSE(bulk()->isVisible());
    EXPECT_EQ(view.pendingCards().size(), 1);

    view.setPendingRequests({{view_testing::sampleRequest("PreToolUse", "Bash", "low", "{}", "make"), std::nullopt},
                             {view_testing::sampleRequest("Stop", "Stop", "low", "{}", "Fertig"), std::nullopt}});
    EXPECT_TRUE(bulk()->isVisible());
    EXPECT_EQ(view.pendingCards().size(), 2);
}

TEST_F(DashboardViewTest, ACardStaysWhileItsRequestIsListedAndKeepsWhatTheUserOpened) {
    view.show();
    auto first = view_testing::sampleRequest("PreToolUse", "Bash", "low", "{}", "make");
    const auto second = view_testing::sampleRequest("PreToolUse", "Bash", "low", "{}", "make test");
    view.setPendingRequests({{first, std::nullopt}, {second, std::nullopt}});
    ApprovalCardView* firstCard = view.pendingCards().front();
    firstCard->setExpanded(true);

    first.summaryText = "make all";
    view.setPendingRequests({{second, std::nullopt}, {first, std::nullopt}});
    ASSERT_EQ(view.pendingCards().size(), 2);
    EXPECT_EQ(view.pendingCards()[1], firstCard);
    EXPECT_TRUE(firstCard->isExpanded());
    EXPECT_EQ(firstCard->request().summaryText, "make all");

    view.setPendingRequests({{first, std::nullopt}});
    ASSERT_EQ(view.pendingCards().size(), 1);
    EXPECT_EQ(view.pendingCards().front(), firstCard);
}

UsageLimit limit(const char* kind, qint64 percent) {
    UsageLimit result;
    result.kind = QString::fromLatin1(kind);
    result.percent = percent;
    return result;
}

TEST_F(DashboardViewTest, HeaderShowsAtMostThreeGaugesOrSaysUsageIsUnavailable) {
    view.show();
    EXPECT_EQ(view.header()->gaugeCount(), 0);
    const auto* unavailable = view.header()->findChild<QWidget*>(QStringLiteral("usageUnavailable"));
    ASSERT_NE(unavailable, nullptr);
    EXPECT_EQ(unavailable->accessibleName(), QStringLiteral("Nutzung nicht verfügbar"));

    usage.set({limit("session", 10), limit("weekly_all", 20), limit("weekly_scoped", 30), limit("extra", 40),
               limit("other", 50)},
              UsageStatus{});
    EXPECT_EQ(view.header()->gaugeCount(), 3);
    // The note is gone once the event loop has deleted what the header discarded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view.header()->findChild<QWidget*>(QStringLiteral("usageUnavailable")), nullptr);
}

TEST_F(DashboardViewTest, CleanupAsksFirstAndOnlyTheDestructiveButtonConfirms) {
    view.show();
    QSignalSpy confirmed(&view, &DashboardView::cleanupConfirmed);

    view.confirmCleanup();
    ASSERT_NE(view.cleanupDialog(), nullptr);
    EXPECT_EQ(view.cleanupDialog()->text(), QStringLiteral("App-Verlauf aufräumen?"));
    for (QAbstractButton* button : view.cleanupDialog()->buttons())
        if (button->text() == QStringLiteral("Abbrechen"))
            button->click();
    EXPECT_EQ(confirmed.count(), 0);
    EXPECT_EQ(view.cleanupDialog(), nullptr);

    view.confirmCleanup();
    view.cleanupDialog()->findChild<QPushButton*>(QStringLiteral("cleanupConfirmButton"))->click();
    EXPECT_EQ(confirmed.count(), 1);
}

} // namespace
} // namespace quillnest
