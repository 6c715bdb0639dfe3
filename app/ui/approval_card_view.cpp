#include "ui/approval_card_view.h"

#include "core/qt_convert.h"
#include "ui/approval_hint.h"
#include "ui/approval_status_label.h"
#include "ui/deny_reason_prompt.h"
#include "ui/elided_text_label.h"
#include "ui/icon_catalog.h"
#include "ui/request_presentation.h"
#include "ui/risk_badge.h"
#include "ui/theme_color.h"
#include "ui/tool_summary_view.h"
#include "ui/view_style.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>
#include <map>
#include <nlohmann/json.hpp>
#include <tandrel/unicode_text.h>

namespace quillnest {
namespace {

constexpr qreal cornerRadius = 16;
constexpr qreal tintOpacity = 0.15;
constexpr std::size_t contextMessageCount = 3;
constexpr int cardButtonPadding = 12;

// The card's header: one flat button that holds the session row and the tool
// summary. Its child labels let mouse presses through, so a click anywhere on
// the header toggles the details.
class CardHeader : public QAbstractButton {
public:
    explicit CardHeader(QWidget* parent)
        : QAbstractButton(parent) {
        setObjectName(QStringLiteral("cardHeader"));
        // Buttons default to at least their preferred width; the header may be narrower.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout() ? layout()->totalHeightForWidth(width) : -1; }

protected:
    void focusInEvent(QFocusEvent* event) override {
        // A ring for keyboard users only; a click or a window opening needs none.
        m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        QAbstractButton::focusInEvent(event);
    }
    void paintEvent(QPaintEvent*) override {
        if (!hasFocus() || !m_keyboardFocus)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withOpacity(themeColor(ThemeColor::blue), 0.6), 1.5));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }

private:
    bool m_keyboardFocus = false;
};

QLabel* selectableText(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* label = makeTextLabel(text, font, colour, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Long unbroken words (paths, commands) must not widen the card beyond its list.
    label->setMinimumWidth(1);
    return label;
}

} // namespace

ApprovalCardView::ApprovalCardView(const CDApprovalRequest& request, std::optional<CDSession> session, Style style,
                                   bool showActions, QWidget* parent)
    : QWidget(parent)
    , m_request(request)
    , m_session(std::move(session))
    , m_style(style)
    , m_showActions(showActions)
    , m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("approvalCardView"));
    m_column->setContentsMargins(12, 10, 12, 10);
    m_column->setSpacing(6);
    build();
}

namespace {

// What a card shows of its session. Every new request of a session moves its
// last activity; that alone must not rebuild the cards of its other requests.
bool showsTheSame(const std::optional<CDSession>& shown, const std::optional<CDSession>& next) {
    if (!shown || !next)
        return shown.has_value() == next.has_value();
    return shown->projectName() == next->projectName() && shown->deviceName == next->deviceName &&
           shown->chatSummary == next->chatSummary && shown->transcriptSnippetsData == next->transcriptSnippetsData;
}

} // namespace

void ApprovalCardView::setRequest(const CDApprovalRequest& request, std::optional<CDSession> session) {
    if (request == m_request && showsTheSame(m_session, session))
        return;
    m_request = request;
    m_session = std::move(session);
    build();
}

void ApprovalCardView::setExpanded(bool expanded) {
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_details->setVisible(m_expanded);
    m_summary->setSummary(m_expanded ? QString() : requestMessage(m_request));
    updateChevron();
    emit expandedChanged(m_expanded);
}

void ApprovalCardView::setClock(RelativeTimeText::Clock clock) {
    m_clock = std::move(clock);
    m_age->setClock(m_clock);
}

std::optional<QString> ApprovalCardView::approveHint(const QString& eventType, const QString& toolName) {
    return quillnest::approveHint(eventType, toolName);
}

std::size_t ApprovalCardView::detailLength(Style style) {
    return style == Style::compact ? 300 : 500;
}

std::vector<std::pair<std::string, std::string>> ApprovalCardView::stringInputs(const std::string& toolInputJSON) {
    const nlohmann::json input = nlohmann::json::parse(toolInputJSON, nullptr, false);
    std::vector<std::pair<std::string, std::string>> result;
    if (!input.is_object())
        return result;
    for (const auto& [key, value] : input.items())
        if (value.is_string())
            result.emplace_back(key, value.get<std::string>());
    return result;
}

QString ApprovalCardView::hintText() const {
    return m_hint ? m_hint->text() : QString();
}

void ApprovalCardView::build() {
    clearLayout(m_column);
    m_hint = nullptr;
    m_redButton = m_greenButton = nullptr;
    m_reasonButton = nullptr;

    m_column->addWidget(m_header = buildHeader());
    m_column->addWidget(m_details = buildDetails());
    m_details->setVisible(m_expanded);
    const auto hint = approveHint(toQString(m_request.eventType), toQString(m_request.toolName));
    if (m_showActions && hint) {
        m_hint = makeTextLabel(*hint, captionFont(font()), themeColor(ThemeColor::secondary), this);
        m_hint->setObjectName(QStringLiteral("approveHint"));
        m_hint->setWordWrap(true);
        m_column->addWidget(m_hint);
    }
    m_column->addWidget(buildBottomRow());

    setAccessibleName(accessibleCardName());
    for (QPushButton* button : {m_redButton, m_greenButton})
        if (button)
            button->setAccessibleDescription(accessibleName());
    if (m_clock)
        m_age->setClock(m_clock);
    update();
}

QWidget* ApprovalCardView::buildHeader() {
    auto* header = new CardHeader(this);
    header->setAccessibleName(QStringLiteral("Details: ") +
                              requestLabel(toQString(m_request.eventType), toQString(m_request.toolName)));
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (m_style == Style::compact && m_session)
        layout->addWidget(buildSessionRow(*m_session));

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    m_summary =
        new ToolSummaryView(toQString(m_request.toolName), m_expanded ? QString() : requestMessage(m_request),
                            riskLevelOrMedium(toQString(m_request.riskLevel)), toQString(m_request.eventType), header);
    row->addWidget(m_summary, 1);
    m_chevron = new QLabel(header);
    m_chevron->setObjectName(QStringLiteral("chevron"));
    row->addWidget(m_chevron, 0, Qt::AlignTop);
    layout->addLayout(row);
    updateChevron();
    connect(header, &QAbstractButton::clicked, this, [this] { setExpanded(!m_expanded); });
    return header;
}

QWidget* ApprovalCardView::buildSessionRow(const CDSession& session) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("sessionRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const QColor secondary = themeColor(ThemeColor::secondary);
    layout->addWidget(makeIconLabel(QStringLiteral("folder"), secondary, caption2Font(font()), row));
    const QString name = toQString(session.projectName().value_or(session.deviceName));
    auto* project = makeTextLabel(name, captionFont(font(), true), secondary, row);
    project->setObjectName(QStringLiteral("projectName"));
    layout->addWidget(project);
    if (session.chatSummary) {
        auto* summary = new ElidedTextLabel(row);
        summary->setObjectName(QStringLiteral("chatSummary"));
        summary->setFont(captionFont(font()));
        summary->setTextColour(secondary);
        summary->setMaximumLines(1);
        summary->setText(QStringLiteral("· ") + toQString(*session.chatSummary));
        layout->addWidget(summary, 1);
    } else {
        layout->addStretch();
    }
    return row;
}

QWidget* ApprovalCardView::buildDetails() {
    auto* details = new QWidget(this);
    details->setObjectName(QStringLiteral("cardDetails"));
    auto* layout = new QVBoxLayout(details);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(6);
    layout->addWidget(makeDivider(details));
    if (m_request.eventType == "Stop" || m_request.eventType == "Elicitation") {
        // The agent's last message or the server's question, whole.
        auto* text =
            selectableText(requestMessage(m_request), captionFont(font()), themeColor(ThemeColor::secondary), details);
        text->setObjectName(m_request.eventType == "Stop" ? QStringLiteral("stopMessage")
                                                          : QStringLiteral("elicitationMessage"));
        layout->addWidget(text);
    }
    if (m_request.eventType != "Stop")
        addToolInputDetails(layout);
    if (m_session) {
        const std::vector<TranscriptMessage> snippets = m_session->transcriptSnippets();
        if (!snippets.empty())
            addContext(layout, snippets);
    }
    return details;
}

void ApprovalCardView::addToolInputDetails(QVBoxLayout* layout) {
    QWidget* details = layout->parentWidget();
    std::map<std::string, QString> inputs;
    for (auto& [key, value] : stringInputs(m_request.toolInputJSON))
        inputs.emplace(key, toQString(value));
    const QColor secondary = themeColor(ThemeColor::secondary);
    const QFont monoCaption = monospacedFont(captionFont(font()));

    if (auto command = inputs.find("command"); command != inputs.end()) {
        auto* text = selectableText(command->second, monospacedFont(font()), themeColor(ThemeColor::primary), details);
        text->setObjectName(QStringLiteral("commandText"));
        text->setStyleSheet(QStringLiteral("QLabel { background-color: rgba(0, 0, 0, 18); border-radius: 6px;"
                                           " padding: 6px; }"));
        layout->addWidget(text);
    }
    if (auto path = inputs.find("file_path"); path != inputs.end()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(makeIconLabel(QStringLiteral("doc"), secondary, monoCaption, details), 0, Qt::AlignTop);
        auto* text = selectableText(path->second, monoCaption, themeColor(ThemeColor::primary), details);
        text->setObjectName(QStringLiteral("filePathText"));
        row->addWidget(text, 1);
        layout->addLayout(row);
    }
    const std::size_t length = detailLength(m_style);
    const auto addEdit = [&](const char* key, const QString& heading, ThemeColor colour, const QString& name) {
        auto found = inputs.find(key);
        if (found == inputs.end())
            return;
        layout->addWidget(makeTextLabel(heading, caption2Font(font(), true), themeColor(colour), details));
        const QString cut = toQString(tandrel::graphemePrefix(found->second.toStdString(), length));
        auto* text = selectableText(cut, monoCaption, secondary, details);
        text->setObjectName(name);
        layout->addWidget(text);
    };
    addEdit("old_string", QStringLiteral("Ersetze:"), ThemeColor::red, QStringLiteral("oldText"));
    addEdit("new_string", QStringLiteral("Durch:"), ThemeColor::green, QStringLiteral("newText"));
}

void ApprovalCardView::addContext(QVBoxLayout* layout, const std::vector<TranscriptMessage>& snippets) {
    QWidget* details = layout->parentWidget();
    layout->addWidget(makeDivider(details));
    layout->addWidget(makeTextLabel(QStringLiteral("Kontext"), captionFont(font(), true),
                                    themeColor(ThemeColor::secondary), details));
    const QFont caption = captionFont(font());
    const std::size_t first = snippets.size() > contextMessageCount ? snippets.size() - contextMessageCount : 0;
    for (std::size_t index = first; index < snippets.size(); ++index) {
        const TranscriptMessage& message = snippets[index];
        const bool fromUser = message.role == "user";
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* icon = makeIconLabel(fromUser ? QStringLiteral("person.circle.fill") : QStringLiteral("sparkles"),
                                   themeColor(fromUser ? ThemeColor::blue : ThemeColor::secondary), caption, details);
        icon->setObjectName(QStringLiteral("contextRoleIcon"));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto* text = selectableText(toQString(message.content), caption, themeColor(ThemeColor::primary), details);
        text->setObjectName(QStringLiteral("contextMessage"));
        row->addWidget(text, 1);
        layout->addLayout(row);
    }
}

QWidget* ApprovalCardView::buildBottomRow() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("cardBottomRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_age = new RelativeTimeText(toQDateTime(m_request.createdAt), QString(), row);
    m_age->setObjectName(QStringLiteral("requestAge"));
    m_age->setFont(caption2Font(font()));
    setTextColour(m_age, themeColor(ThemeColor::tertiary));
    layout->addWidget(m_age);
    layout->addStretch();
    if (!m_showActions) {
        layout->addWidget(new ApprovalStatusLabel(
            toQString(m_request.status),
            m_request.respondedBy ? std::optional<QString>(toQString(*m_request.respondedBy)) : std::nullopt, row));
        return row;
    }
    const bool isStop = m_request.eventType == "Stop";
    m_redButton = makeDecisionButton(isStop ? QStringLiteral("Stop") : QStringLiteral("Ablehnen"),
                                     QStringLiteral("redDecisionButton"), false, themeColor(ThemeColor::red),
                                     cardButtonPadding, row);
    m_greenButton = makeDecisionButton(isStop ? QStringLiteral("Weiter") : QStringLiteral("Genehmigen"),
                                       QStringLiteral("greenDecisionButton"), true, themeColor(ThemeColor::green),
                                       cardButtonPadding, row);
    m_reasonButton = new QToolButton(row);
    m_reasonButton->setObjectName(QStringLiteral("denyWithReasonButton"));
    m_reasonButton->setIcon(
        tintedIcon(QStringLiteral("bubble.left.and.text.bubble.right"), themeColor(ThemeColor::secondary)));
    m_reasonButton->setToolTip(QStringLiteral("Ablehnen mit Begründung …"));
    m_reasonButton->setAccessibleName(m_reasonButton->toolTip());
    m_reasonButton->setAutoRaise(true);
    m_reasonButton->setCursor(Qt::PointingHandCursor);
    connect(m_reasonButton, &QToolButton::clicked, this, &ApprovalCardView::askForReason);
    layout->addWidget(m_reasonButton);
    connect(m_redButton, &QPushButton::clicked, this, &ApprovalCardView::decideRed);
    connect(m_greenButton, &QPushButton::clicked, this, &ApprovalCardView::decideGreen);
    layout->addWidget(m_redButton);
    layout->addWidget(m_greenButton);
    return row;
}

void ApprovalCardView::decideRed() {
    // For a stop request the red "Stop" lets the agent stop: that is the approval.
    if (m_request.eventType == "Stop")
        emit approveRequested(m_request);
    else
        emit denyRequested(m_request, std::nullopt);
}

void ApprovalCardView::decideGreen() {
    // For a stop request the green "Weiter" keeps the agent working: that is the denial.
    if (m_request.eventType == "Stop")
        emit denyRequested(m_request, std::nullopt);
    else
        emit approveRequested(m_request);
}

void ApprovalCardView::askForReason() {
    auto* prompt = new DenyReasonPrompt(this);
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    // The request as it was when the user asked: the card may show a newer value by then.
    connect(prompt, &DenyReasonPrompt::reasonGiven, this,
            [this, request = m_request](const QString& reason) { emit denyRequested(request, reason); });
    prompt->open();
}

void ApprovalCardView::updateChevron() {
    const int side = QFontMetrics(caption2Font(font())).height();
    QPixmap pixmap =
        tintedPixmap(QStringLiteral("chevron.right"), themeColor(ThemeColor::tertiary), QSize(side, side), 1.0);
    if (m_expanded)
        pixmap = pixmap.transformed(QTransform().rotate(90), Qt::SmoothTransformation);
    m_chevron->setPixmap(pixmap);
    m_chevron->setProperty("rotation", m_expanded ? 90 : 0);
}

QString ApprovalCardView::accessibleCardName() const {
    return accessibleRequestName(m_request);
}

void ApprovalCardView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF surface = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(withOpacity(themeColor(ThemeColor::primary), 0.08), 1));
    painter.setBrush(withOpacity(palette().color(QPalette::Base), 0.7));
    painter.drawRoundedRect(surface, cornerRadius, cornerRadius);
    if (!m_showActions)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(
        withOpacity(themeColor(riskColor(riskLevelOrMedium(toQString(m_request.riskLevel)))), tintOpacity));
    painter.drawRoundedRect(surface, cornerRadius, cornerRadius);
}

} // namespace quillnest
