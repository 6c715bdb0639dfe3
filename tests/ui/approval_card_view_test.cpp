#include "sample_request.h"
#include "ui/approval_card_view.h"
#include "ui/approval_status_label.h"
#include "ui/icon_catalog.h"
#include "ui/risk_badge.h"
#include "ui/theme_color.h"
#include "ui/tool_summary_view.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <tandrel/unicode_text.h>

namespace quillnest {
namespace {

using view_testing::sampleRequest;
using Style = ApprovalCardView::Style;

class ApprovalCardTest : public testing::Test {
protected:
    ApprovalCardView& show(const CDApprovalRequest& request, Style style = Style::compact, bool showActions = true) {
        card = std::make_unique<ApprovalCardView>(request, session, style, showActions);
        card->resize(352, card->heightForWidth(352) > 0 ? card->heightForWidth(352) : card->sizeHint().height());
        card->show();
        return *card;
    }

    QString findText(const char* objectName) const {
        auto* label = card->findChild<QLabel*>(QLatin1String(objectName));
        return label && !label->isHidden() ? label->text() : QString();
    }

    // The session the next card shows.
    std::optional<CDSession> session;
    std::unique_ptr<ApprovalCardView> card;
};

struct DecisionCase {
    const char* name;
    const char* eventType;
    const char* toolName;
    const char* redText;
    const char* greenText;
    const char* hint; // empty: no hint line
};

class DecisionButtonsTest : public ApprovalCardTest, public testing::WithParamInterface<DecisionCase> {};

TEST_P(DecisionButtonsTest, showsTheButtonsAndHintOfTheEventType) {
    const DecisionCase& row = GetParam();
    auto& shown = show(sampleRequest(row.eventType, row.toolName, "medium", "{}", "etwas"));

    ASSERT_NE(shown.redButton(), nullptr);
    EXPECT_EQ(shown.redButton()->text(), QString::fromUtf8(row.redText));
    EXPECT_EQ(shown.greenButton()->text(), QString::fromUtf8(row.greenText));
    EXPECT_EQ(shown.hintText(), QString::fromUtf8(row.hint));
    EXPECT_EQ(shown.greenButton()->accessibleDescription(), shown.accessibleName());
}

INSTANTIATE_TEST_SUITE_P(
    EventTypes, DecisionButtonsTest,
    testing::Values(DecisionCase{"stop", "Stop", "Stop", "Stop", "Weiter", "Claude darf aufhören zu arbeiten"},
                    DecisionCase{"permissionForBash", "PermissionRequest", "Bash", "Ablehnen", "Genehmigen",
                                 "Berechtigung wird erteilt"},
                    DecisionCase{"permissionForUnknownTool", "PermissionRequest", "mcp__db__query", "Ablehnen",
                                 "Genehmigen", "Berechtigung wird erteilt"},
                    DecisionCase{"bashCall", "PreToolUse", "Bash", "Ablehnen", "Genehmigen",
                                 "Shell-Befehl wird ausgeführt"},
                    DecisionCase{"elicitation", "Elicitation", "Elicitation", "Ablehnen", "Genehmigen",
                                 "MCP-Eingabe wird akzeptiert"},
                    DecisionCase{"unknownTool", "PreToolUse", "mcp__db__query", "Ablehnen", "Genehmigen", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct StopDecision {
    const char* name;
    bool pressStop;
    bool approved;
};

class StopCardTest : public ApprovalCardTest, public testing::WithParamInterface<StopDecision> {};

TEST_P(StopCardTest, stopLetsTheAgentStopAndWeiterKeepsItWorking) {
    const auto request = sampleRequest("Stop", "Stop", "low", "{}", "Fertig mit der Aufgabe.");
    auto& shown = show(request);
    QSignalSpy approved(&shown, &ApprovalCardView::approveRequested);
    QSignalSpy denied(&shown, &ApprovalCardView::denyRequested);

    QTest::mouseClick(GetParam().pressStop ? shown.redButton() : shown.greenButton(), Qt::LeftButton);

    QSignalSpy& asked = GetParam().approved ? approved : denied;
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.front().front().value<CDApprovalRequest>(), request);
    EXPECT_EQ((GetParam().approved ? denied : approved).count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Buttons, StopCardTest,
                         testing::Values(StopDecision{"stop", true, true}, StopDecision{"weiter", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApprovalCardTest, unknownToolShowsTheWrenchAndItsOwnName) {
    auto& shown = show(sampleRequest("PreToolUse", "mcp__db__query", "low", "{}", "SELECT 1"));

    EXPECT_EQ(findText("toolLabel"), QStringLiteral("mcp__db__query"));
    auto* icon = shown.findChild<QLabel*>(QStringLiteral("toolIcon"));
    const QPixmap drawn = icon->pixmap();
    const QPixmap wrench = tintedPixmap(QStringLiteral("wrench"), themeColor(ThemeColor::secondary),
                                        drawn.deviceIndependentSize().toSize(), drawn.devicePixelRatio());
    EXPECT_EQ(drawn.toImage(), wrench.toImage());
    EXPECT_TRUE(shown.hintText().isEmpty());
    EXPECT_EQ(shown.findChild<QLabel*>(QStringLiteral("approveHint")), nullptr);
    EXPECT_EQ(shown.accessibleName(), QStringLiteral("mcp__db__query: SELECT 1"));
}

TEST_F(ApprovalCardTest, unknownRiskTextIsBadgedAndTintedAsMedium) {
    const auto looksOf = [this](const char* risk) {
        show(sampleRequest("PreToolUse", "Bash", risk, R"({"command":"make"})", "make"));
        EXPECT_NE(card->findChild<RiskBadge*>(), nullptr);
        return std::pair{card->findChild<RiskBadge*>()->level(), card->grab().toImage()};
    };
    const auto [unknownLevel, unknownImage] = looksOf("severe");
    const auto [mediumLevel, mediumImage] = looksOf("medium");
    const auto [highLevel, highImage] = looksOf("high");

    EXPECT_EQ(unknownLevel, tandrel::RiskLevel::medium);
    EXPECT_EQ(unknownImage, mediumImage);
    EXPECT_NE(unknownImage, highImage);
}

TEST_F(ApprovalCardTest, editTextsAreCutByStyle) {
    // Two code points per character: the cut counts what the user sees as one.
    std::string oldText;
    for (int i = 0; i < 1000; ++i)
        oldText += "e\xCC\x81";
    const nlohmann::json input = {{"file_path", "/src/app.cpp"}, {"old_string", oldText}, {"new_string", "neu"}};

    for (const auto& [style, length] : {std::pair{Style::compact, 300}, std::pair{Style::regular, 500}}) {
        auto& shown = show(sampleRequest("PreToolUse", "Edit", "medium", input.dump(), "/src/app.cpp"), style);
        shown.setExpanded(true);

        EXPECT_EQ(tandrel::graphemeCount(findText("oldText").toStdString()), static_cast<std::size_t>(length));
        EXPECT_EQ(findText("newText"), QStringLiteral("neu"));
        EXPECT_EQ(findText("filePathText"), QStringLiteral("/src/app.cpp"));
    }
}

TEST_F(ApprovalCardTest, headerClickExpandsWithTheCommandShownLiterally) {
    const auto request = sampleRequest("PreToolUse", "Bash", "high", R"({"command":"echo <b>fett</b>","timeout":5})",
                                       "echo <b>fett</b>");
    auto& shown = show(request);
    EXPECT_TRUE(shown.details()->isHidden());
    EXPECT_EQ(shown.findChild<ToolSummaryView*>()->summary(), QStringLiteral("echo <b>fett</b>"));

    QTest::mouseClick(shown.header(), Qt::LeftButton);

    EXPECT_TRUE(shown.isExpanded());
    EXPECT_FALSE(shown.details()->isHidden());
    EXPECT_EQ(shown.findChild<QLabel*>(QStringLiteral("chevron"))->property("rotation").toInt(), 90);
    EXPECT_TRUE(shown.findChild<ToolSummaryView*>()->summary().isEmpty());
    auto* command = shown.findChild<QLabel*>(QStringLiteral("commandText"));
    EXPECT_EQ(command->text(), QStringLiteral("echo <b>fett</b>"));
    EXPECT_EQ(command->textFormat(), Qt::PlainText);

    QTest::mouseClick(shown.header(), Qt::LeftButton);
    EXPECT_FALSE(shown.isExpanded());
    EXPECT_EQ(shown.findChild<ToolSummaryView*>()->summary(), QStringLiteral("echo <b>fett</b>"));
}

TEST_F(ApprovalCardTest, longUnbrokenTextsNeverWidenTheCardBeyondThePanel) {
    const std::string word(2000, 'x');
    const nlohmann::json input = {{"command", word}, {"file_path", "/" + word}, {"old_string", word}};
    CDSession session;
    session.sessionId = "s-3";
    session.deviceName = "werkbank";
    session.chatSummary = word;
    this->session = session;
    const auto request = sampleRequest("PreToolUse", "Bash", "low", input.dump(), word);

    for (bool expanded : {false, true}) {
        auto& shown = show(request);
        shown.setExpanded(expanded);
        EXPECT_LE(shown.minimumSizeHint().width(), 352) << "expanded: " << expanded;
    }
}

TEST_F(ApprovalCardTest, toolInputThatIsNoJsonObjectStillExpands) {
    for (const char* input : {"{not json", "[\"command\"]", "", "{\"command\": 42}"}) {
        auto& shown = show(sampleRequest("PreToolUse", "Bash", "medium", input, "ls"));
        QTest::mouseClick(shown.header(), Qt::LeftButton);

        EXPECT_TRUE(shown.isExpanded()) << input;
        EXPECT_FALSE(shown.details()->isHidden()) << input;
        for (const char* part : {"commandText", "filePathText", "oldText", "newText"})
            EXPECT_EQ(shown.findChild<QLabel*>(QLatin1String(part)), nullptr) << input << " " << part;
    }
}

TEST_F(ApprovalCardTest, stopDetailsShowTheWholeMessageAndTheLastThreeSnippets) {
    CDSession session;
    session.sessionId = "s-1";
    session.deviceName = "werkbank";
    session.workingDirectory = "/work/quillnest";
    session.chatSummary = "Gallery bauen";
    session.setTranscriptSnippets(
        {{"user", "eins", {}}, {"assistant", "zwei", {}}, {"user", "drei", {}}, {"assistant", "vier", {}}});
    const std::string message(400, 'x');
    this->session = session;
    const auto request = sampleRequest("Stop", "Stop", "low", "{}", message);

    auto& shown = show(request);
    EXPECT_EQ(findText("projectName"), QStringLiteral("quillnest"));
    shown.setExpanded(true);

    EXPECT_EQ(findText("stopMessage"), QString::fromStdString(message));
    QStringList texts;
    QStringList icons;
    for (auto* label : shown.findChildren<QLabel*>(QStringLiteral("contextMessage")))
        texts.append(label->text());
    for (auto* label : shown.findChildren<QLabel*>(QStringLiteral("contextRoleIcon")))
        icons.append(label->property("iconName").toString());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("zwei"), QStringLiteral("drei"), QStringLiteral("vier")}));
    EXPECT_EQ(icons, (QStringList{QStringLiteral("sparkles"), QStringLiteral("person.circle.fill"),
                                  QStringLiteral("sparkles")}));
}

// A stop or an elicitation is decided on its text: the agent's last message,
// the MCP server's question. The hook stores them beside a summary that says
// only "Stop" or "Elicitation: <server>".
struct MessageCase {
    const char* name;
    const char* eventType;
    const char* toolName;
    std::optional<std::string> lastAssistantMessage;
    std::optional<std::string> elicitationMessage;
    const char* detailsName;
    const char* label;
    const char* icon;
    const char* shownText;
    const char* accessibleName;
};

class MessageCardTest : public ApprovalCardTest, public testing::WithParamInterface<MessageCase> {
protected:
    CDApprovalRequest request() const {
        const MessageCase& row = GetParam();
        auto request = sampleRequest(row.eventType, row.toolName, "medium", "{}", row.toolName);
        request.lastAssistantMessage = row.lastAssistantMessage;
        request.elicitationMessage = row.elicitationMessage;
        return request;
    }
};

TEST_P(MessageCardTest, showsTheFirstLinesCollapsedAndTheWholeTextExpanded) {
    const MessageCase& row = GetParam();
    auto& shown = show(request());
    const QString text = QString::fromUtf8(row.shownText);

    EXPECT_EQ(findText("toolLabel"), QString::fromUtf8(row.label));
    EXPECT_EQ(shown.findChild<QLabel*>(QStringLiteral("toolIcon"))->property("iconName"), QString::fromUtf8(row.icon));
    EXPECT_EQ(shown.findChild<ToolSummaryView*>()->summary(), text);
    EXPECT_EQ(shown.accessibleName(), QString::fromUtf8(row.accessibleName));

    shown.setExpanded(true);
    auto* details = shown.findChild<QLabel*>(QLatin1String(row.detailsName));
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->text(), text);
    EXPECT_EQ(details->textFormat(), Qt::PlainText);
    EXPECT_EQ(shown.findChild<QLabel*>(QStringLiteral("toolLabel"))->textFormat(), Qt::PlainText);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MessageCardTest,
    testing::Values(MessageCase{"stopWithMessage", "Stop", "Stop", "Tests laufen grün.\nSoll ich die README ergänzen?",
                                std::nullopt, "stopMessage", "Stop", "stop.circle",
                                "Tests laufen grün.\nSoll ich die README ergänzen?", "Stop: Tests laufen grün."},
                    MessageCase{"stopWithoutMessage", "Stop", "Stop", "", std::nullopt, "stopMessage", "Stop",
                                "stop.circle", "Stop", "Stop"},
                    MessageCase{"elicitation", "Elicitation", "Elicitation: elicit", std::nullopt,
                                "Which colour should the button be?", "elicitationMessage", "elicit",
                                "questionmark.bubble", "Which colour should the button be?",
                                "elicit: Which colour should the button be?"},
                    MessageCase{"elicitationWithMarkup", "Elicitation", "Elicitation: <i>srv</i>", std::nullopt,
                                "<b>Ja</b> oder nein?", "elicitationMessage", "<i>srv</i>", "questionmark.bubble",
                                "<b>Ja</b> oder nein?", "<i>srv</i>: <b>Ja</b> oder nein?"},
                    MessageCase{"elicitationWithoutQuestion", "Elicitation", "Elicitation: Unknown MCP", std::nullopt,
                                std::nullopt, "elicitationMessage", "Unknown MCP", "questionmark.bubble",
                                "Elicitation: Unknown MCP", "Unknown MCP"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApprovalCardTest, stopCardsAreToldApartByTheStartOfTheirMessage) {
    const auto named = [this](const std::string& message) {
        auto request = sampleRequest("Stop", "Stop", "low", "{}", "Stop");
        request.lastAssistantMessage = message;
        return show(request).accessibleName();
    };
    const QString first = named("Build repariert.");
    const QString second = named(std::string(300, 'x'));

    EXPECT_NE(first, second);
    EXPECT_LT(second.size(), 100) << "a screen reader reads the start, not the whole message";
}

TEST_F(ApprovalCardTest, sessionRowOnlyInCompactCards) {
    CDSession session;
    session.sessionId = "s-2";
    session.deviceName = "werkbank";
    this->session = session;
    const auto request = sampleRequest("PreToolUse", "Read", "low", "{}", "README.md");

    show(request, Style::compact);
    EXPECT_EQ(findText("projectName"), QStringLiteral("werkbank"));
    show(request, Style::regular);
    EXPECT_EQ(card->findChild<QWidget*>(QStringLiteral("sessionRow")), nullptr);
}

TEST_F(ApprovalCardTest, historyCardShowsTheRawStatusInsteadOfButtons) {
    auto request = sampleRequest("PreToolUse", "Read", "low", "{}", "README.md");
    request.status = "autoApproved";
    auto& shown = show(request, Style::regular, false);

    EXPECT_EQ(shown.redButton(), nullptr);
    EXPECT_EQ(shown.findChild<QPushButton*>(), nullptr);
    EXPECT_EQ(shown.findChild<QLabel*>(QStringLiteral("approveHint")), nullptr);
    auto* status = shown.findChild<ApprovalStatusLabel*>();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->displayText(), QStringLiteral("autoApproved"));
    EXPECT_EQ(ApprovalStatusLabel::presentation(status->status()).iconName, QStringLiteral("questionmark.circle"));
}

// Tool names come from MCP servers, the status and the responder from another
// device: every text of a card is shown as it is, never as markup.
TEST_F(ApprovalCardTest, everyTextFromOutsideIsShownAsPlainText) {
    session = CDSession{};
    session->sessionId = "s";
    session->deviceName = "<b>host</b>";
    session->workingDirectory = "/w/<b>p</b>";
    for (const char* status : {"<b>approved</b>", "approved"}) {
        SCOPED_TRACE(status);
        auto request = sampleRequest("<u>Event</u>", "<b>mcp__evil__tool</b>", "low", "{}", "<i>summary</i>");
        request.status = status;
        request.respondedBy = "<b>Mallory</b>";
        auto& shown = show(request, Style::regular, false);

        int texts = 0;
        for (const QLabel* label : shown.findChildren<QLabel*>()) {
            if (label->text().isEmpty())
                continue;
            ++texts;
            EXPECT_EQ(label->textFormat(), Qt::PlainText)
                << label->objectName().toStdString() << ": " << label->text().toStdString();
        }
        EXPECT_GT(texts, 0);
    }
    EXPECT_EQ(findText("statusResponder"), QStringLiteral("· <b>Mallory</b>"));
}

} // namespace
} // namespace quillnest
