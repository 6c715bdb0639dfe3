#include "ui/session_detail_overlay.h"

#include "ui/approval_card_view.h"
#include "ui/chat_bubble.h"
#include "ui/dashboard_palette.h"
#include "ui/expandable_glass_card.h"
#include "ui/icon_catalog.h"
#include "ui/pending_requests_section.h"
#include "ui/session_appearance.h"
#include "ui/theme_color.h"
#include "ui/view_style.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillnest {
namespace {

constexpr int avatarSide = 44;
constexpr int dotSide = 8;
// The stages follow each other this much apart unless motion is reduced.
constexpr int bodyDelayMs = 120;
constexpr int settleDelayMs = 220;

// A plain glass surface holding other widgets.
class GlassFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintGlassSurface(painter, rect());
    }
};

QVBoxLayout* column(QWidget* owner, int spacing, const QMargins& margins = {}) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

QToolButton* actionButton(const QString& text, const QString& iconName, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setAccessibleName(text);
    button->setIcon(tintedIcon(iconName, dashboardText()));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

SessionDetailOverlay::SessionDetailOverlay(const SessionListing& listing, const RelativeTimeText::Clock& clock,
                                           bool reduceMotion, QWidget* parent)
    : QWidget(parent)
    , m_listing(listing)
    , m_clock(clock)
    , m_reduceMotion(reduceMotion) {
    setObjectName(QStringLiteral("sessionDetailOverlay"));
    auto* layout = column(this, 14, QMargins(24, 18, 24, 24));
    layout->addWidget(buildTopBar());
    layout->addWidget(m_headerCard = buildHeaderCard());

    m_body = new QWidget(this);
    auto* body = column(m_body, 14);
    body->addWidget(buildActions());
    body->addWidget(buildOverride());
    m_pendingSection = new PendingRequestsSection(m_body);
    if (m_clock)
        m_pendingSection->setClock(m_clock);
    connect(m_pendingSection, &PendingRequestsSection::approveRequested, this, &SessionDetailOverlay::approveRequested);
    connect(m_pendingSection, &PendingRequestsSection::denyRequested, this, &SessionDetailOverlay::denyRequested);
    connect(m_pendingSection, &PendingRequestsSection::approveAllRequested, this,
            &SessionDetailOverlay::approveAllRequested);
    connect(m_pendingSection, &PendingRequestsSection::denyAllRequested, this, &SessionDetailOverlay::denyAllRequested);
    body->addWidget(m_pendingSection);
    layout->addWidget(m_body);

    m_settled = new QWidget(this);
    auto* settled = column(m_settled, 14);
    auto* historyContent = new QWidget;
    m_historyColumn = column(historyContent, 8);
    m_history =
        new ExpandableGlassCard(QString(), QStringLiteral("clock.arrow.circlepath"), historyContent, true, m_settled);
    m_history->setObjectName(QStringLiteral("historyCard"));
    settled->addWidget(m_history);
    auto* chatContent = new QWidget;
    m_chatColumn = column(chatContent, 8);
    m_chat = new ExpandableGlassCard(QStringLiteral("Chat-Kontext"),
                                     QStringLiteral("bubble.left.and.text.bubble.right"), chatContent, true, m_settled);
    m_chat->setObjectName(QStringLiteral("chatCard"));
    settled->addWidget(m_chat);
    layout->addWidget(m_settled);
    layout->addStretch();

    setListing(listing);
    setHistory({}, std::nullopt);
    setPendingRequests({});
    showStage(0);
}

QWidget* SessionDetailOverlay::buildTopBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    m_back = new QToolButton(bar);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setIcon(tintedIcon(QStringLiteral("chevron.left"), dashboardText()));
    m_back->setToolTip(QStringLiteral("Zurück zum Dashboard (Esc)"));
    m_back->setAccessibleName(m_back->toolTip());
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    connect(m_back, &QToolButton::clicked, this, &SessionDetailOverlay::closeRequested);
    row->addWidget(m_back);
    row->addStretch();
    return bar;
}

QWidget* SessionDetailOverlay::buildHeaderCard() {
    auto* card = new GlassFrame(this);
    card->setObjectName(QStringLiteral("sessionHeaderCard"));
    m_headerColumn = column(card, 0, QMargins(16, 14, 16, 14));
    return card;
}

void SessionDetailOverlay::rebuildHeader() {
    clearLayout(m_headerColumn);
    const ScannedSession& session = m_listing.session;
    const QString project = SessionAppearance::projectName(session.workingDirectory);
    const QString title = session.title ? QString::fromStdString(*session.title) : QString();
    m_headerCard->setAccessibleName(title.isEmpty() ? project : project + QStringLiteral(" – ") + title);
    setAccessibleName(QStringLiteral("Session ") + m_headerCard->accessibleName());

    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* avatar = new QLabel(content);
    avatar->setPixmap(SessionAppearance::avatar(project, avatarSide, devicePixelRatioF()));
    row->addWidget(avatar, 0, Qt::AlignTop);

    auto* texts = column(nullptr, 3);
    QFont nameFont = font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.3);
    nameFont.setBold(true);
    auto* name = makeTextLabel(project, nameFont, SessionAppearance::projectColor(project), content);
    name->setObjectName(QStringLiteral("detailProjectName"));
    texts->addWidget(name);
    if (!title.isEmpty()) {
        auto* titleLabel = makeTextLabel(title, font(), dashboardText(), content);
        titleLabel->setWordWrap(true);
        texts->addWidget(titleLabel);
    }
    auto* folder = new QHBoxLayout;
    folder->setSpacing(4);
    folder->addWidget(makeIconLabel(QStringLiteral("folder"), dashboardText(0.62), captionFont(font()), content));
    auto* directory = makeTextLabel(session.workingDirectory ? QString::fromStdString(*session.workingDirectory)
                                                             : QStringLiteral("Unbekannt"),
                                    captionFont(font()), dashboardText(0.62), content);
    directory->setTextInteractionFlags(Qt::TextSelectableByMouse);
    folder->addWidget(directory, 1);
    texts->addLayout(folder);

    auto* status = new QHBoxLayout;
    status->setSpacing(6);
    auto* age = new RelativeTimeText(SessionAppearance::lastActivity(session), QString(), content);
    if (m_clock)
        age->setClock(m_clock);
    age->setFont(captionFont(font()));
    setTextColour(age, dashboardText(0.38));
    status->addWidget(age);
    const SessionActivity activity =
        SessionAppearance::activity(session, m_clock ? m_clock() : QDateTime::currentDateTimeUtc());
    if (activity != SessionActivity::closed) {
        auto* dot = new QLabel(content);
        dot->setPixmap(SessionAppearance::dot(activity, dotSide, devicePixelRatioF()));
        status->addWidget(dot);
        auto* word =
            makeTextLabel(SessionAppearance::longStatus(activity), captionFont(font()), dashboardText(0.8), content);
        word->setObjectName(QStringLiteral("detailLiveStatus"));
        status->addWidget(word);
    }
    status->addStretch();
    texts->addLayout(status);
    row->addLayout(texts, 1);
    m_headerColumn->addWidget(content);
}

QWidget* SessionDetailOverlay::buildActions() {
    auto* actions = new QWidget(this);
    m_actionRow = new QHBoxLayout(actions);
    m_actionRow->setContentsMargins(0, 0, 0, 0);
    m_actionRow->setSpacing(8);
    return actions;
}

void SessionDetailOverlay::rebuildActions() {
    clearLayout(m_actionRow);
    QWidget* owner = m_actionRow->parentWidget();
    auto add = [this, owner](const QString& text, const QString& iconName, SessionAction action) {
        QToolButton* button = actionButton(text, iconName, owner);
        connect(button, &QToolButton::clicked, this,
                [this, action] { emit actionRequested(action, m_listing.session); });
        m_actionRow->addWidget(button);
        return button;
    };
    if (m_listing.session.isOpen)
        add(QStringLiteral("Im Terminal zeigen"), QStringLiteral("terminal.fill"), SessionAction::revealTerminal);
    add(QStringLiteral("Im Terminal fortsetzen"), QStringLiteral("terminal"), SessionAction::resume);
    add(QStringLiteral("Session-ID kopieren"), QStringLiteral("doc.text"), SessionAction::copySessionId);
    if (m_listing.wikiUrl)
        add(QStringLiteral("Wiki"), QStringLiteral("book"), SessionAction::openWiki)
            ->setToolTip(QStringLiteral("Projekt im Workspace-Wiki öffnen"));
    m_actionRow->addStretch();
}

QWidget* SessionDetailOverlay::buildOverride() {
    auto* picker = new QWidget(this);
    picker->setAccessibleName(QStringLiteral("Tandrel-Hook"));
    auto* row = new QHBoxLayout(picker);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(makeIconLabel(QStringLiteral("shield.lefthalf.filled"), dashboardText(0.62), font(), picker));
    row->addSpacing(6);
    row->addWidget(makeTextLabel(QStringLiteral("Tandrel-Hook"), font(), dashboardText(), picker));
    row->addSpacing(12);
    m_overrideChoices = new QButtonGroup(picker);
    const std::pair<QString, std::optional<bool>> options[] = {
        {QStringLiteral("Automatisch"), std::nullopt},
        {QStringLiteral("Immer aktiv"), true},
        {QStringLiteral("Stumm"), false},
    };
    int id = 0;
    for (const auto& [text, value] : options) {
        auto* segment = new QPushButton(text, picker);
        segment->setObjectName(QStringLiteral("overrideChoice"));
        segment->setAccessibleName(QStringLiteral("Tandrel-Hook: ") + text);
        segment->setCheckable(true);
        segment->setStyleSheet(
            QStringLiteral("QPushButton { padding: 3px 12px; border: 1px solid %1; }"
                           " QPushButton:checked { background-color: %2; color: white; }")
                .arg(dashboardText(0.25).name(QColor::HexArgb), themeColor(ThemeColor::blue).name()));
        segment->setCursor(Qt::PointingHandCursor);
        m_overrideChoices->addButton(segment, id++);
        connect(segment, &QPushButton::clicked, this,
                [this, value] { emit overrideRequested(m_listing.session.id, value); });
        row->addWidget(segment);
    }
    row->addStretch();
    return picker;
}

void SessionDetailOverlay::syncOverride() {
    const int checked = !m_listing.hookOverride ? 0 : (*m_listing.hookOverride ? 1 : 2);
    m_overrideChoices->button(checked)->setChecked(true);
}

void SessionDetailOverlay::setListing(const SessionListing& listing) {
    const bool sameSession = listing.session.id == m_listing.session.id;
    m_listing = listing;
    rebuildHeader();
    rebuildActions();
    syncOverride();
    if (!sameSession)
        setMessages({});
}

ApprovalCardView* SessionDetailOverlay::makeHistoryCard(const CDApprovalRequest& request,
                                                        const std::optional<CDSession>& session, QWidget* parent) {
    auto* card = new ApprovalCardView(request, session, ApprovalCardView::Style::regular, false, parent);
    // The cards keep the desktop's colours, so that their texts stay readable on their own surface.
    card->setPalette(QGuiApplication::palette());
    if (m_clock)
        card->setClock(m_clock);
    return card;
}

void SessionDetailOverlay::setPendingRequests(const std::vector<PendingRequest>& requests) {
    m_pendingSection->setRequests(requests);
}

void SessionDetailOverlay::setHistory(const std::vector<CDApprovalRequest>& requests,
                                      const std::optional<CDSession>& session) {
    clearLayout(m_historyColumn);
    const auto count = static_cast<qlonglong>(requests.size());
    m_history->setTitle(QStringLiteral("Approval-Verlauf (%1)").arg(count));
    const std::size_t shown = std::min(requests.size(), shownHistoryCount);
    for (std::size_t index = 0; index < shown; ++index)
        m_historyColumn->addWidget(makeHistoryCard(requests[index], session, m_historyColumn->parentWidget()));
    m_hiddenEntries = nullptr;
    if (requests.size() > shownHistoryCount) {
        m_hiddenEntries = makeTextLabel(
            QStringLiteral("%1 ältere Einträge ausgeblendet").arg(static_cast<qlonglong>(requests.size() - shown)),
            captionFont(font()), dashboardText(0.62), m_historyColumn->parentWidget());
        m_hiddenEntries->setObjectName(QStringLiteral("hiddenEntries"));
        m_historyColumn->addWidget(m_hiddenEntries);
    }
}

void SessionDetailOverlay::setMessages(const std::vector<TranscriptMessage>& messages) {
    clearLayout(m_chatColumn);
    for (const TranscriptMessage& message : messages)
        m_chatColumn->addWidget(new ChatBubble(message, m_chatColumn->parentWidget()));
}

void SessionDetailOverlay::keyPressEvent(QKeyEvent* event) {
    // Esc reaches the overlay from wherever the focus is inside it.
    if (event->key() == Qt::Key_Escape) {
        emit closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SessionDetailOverlay::reveal() {
    showStage(1);
    if (m_reduceMotion) {
        showStage(3);
        return;
    }
    QTimer::singleShot(bodyDelayMs, this, [this] { showStage(2); });
    QTimer::singleShot(settleDelayMs, this, [this] { showStage(3); });
}

void SessionDetailOverlay::showStage(int stage) {
    m_headerCard->setVisible(stage >= 1);
    m_body->setVisible(stage >= 2);
    m_settled->setVisible(stage >= 3);
}

bool SessionDetailOverlay::isBodyVisible() const {
    return m_body->isVisibleTo(this);
}

bool SessionDetailOverlay::isBodySettled() const {
    return m_settled->isVisibleTo(this);
}

QList<ApprovalCardView*> SessionDetailOverlay::pendingCards() const {
    return m_pendingSection->cards();
}

QList<ApprovalCardView*> SessionDetailOverlay::historyCards() const {
    return widgetsIn<ApprovalCardView>(m_historyColumn);
}

QString SessionDetailOverlay::hiddenEntriesText() const {
    return m_hiddenEntries ? m_hiddenEntries->text() : QString();
}

} // namespace quillnest
