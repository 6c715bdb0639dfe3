#include "ui/menu_bar_view.h"

#include "ui/approval_card_view.h"
#include "ui/approval_source.h"
#include "ui/icon_catalog.h"
#include "ui/request_list.h"
#include "ui/theme_color.h"
#include "ui/toggle_switch.h"
#include "ui/usage_section_view.h"
#include "ui/view_style.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace quillnest {
namespace {

constexpr int padding = 14;
constexpr int spacing = 12;
constexpr int cardSpacing = 8;
// Between the panel and the tray icon or the screen's edge.
constexpr int gap = 4;
constexpr int bulkButtonPadding = 10;

} // namespace

MenuBarView::MenuBarView(ApprovalSource& approvals, UsageSource& usage, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_approvals(approvals)
    , m_hookSwitch(new ToggleSwitch(this))
    , m_hookLabel(new QLabel(this))
    , m_usage(new UsageSectionView(usage, this))
    , m_countLabel(nullptr)
    , m_decisionProblem(nullptr)
    , m_list(new RequestList(this))
    , m_emptyIcon(nullptr)
    , m_emptyText(nullptr) {
    setObjectName(QStringLiteral("menuBarView"));
    setAccessibleName(QStringLiteral("Quillnest"));
    setWindowTitle(QStringLiteral("Quillnest"));
    setFixedWidth(panelWidth);
    setAutoFillBackground(true);

    auto* cards = new QWidget;
    cards->setObjectName(QStringLiteral("cardList"));
    auto* cardColumn = new QVBoxLayout(cards);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(cardSpacing);
    cardColumn->addStretch();
    m_cards = std::make_unique<ApprovalCardColumn>(
        cardColumn, [this](const ApprovalCardColumn::PendingRequest& pending) { return makeCard(pending); });
    m_list->setObjectName(QStringLiteral("requestList"));
    m_list->setWidget(cards);
    m_list->setWidgetResizable(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    cards->setAutoFillBackground(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    column->addWidget(buildHeader());
    column->addWidget(m_usage);
    column->addWidget(m_bulkRow = buildBulkRow());
    column->addWidget(m_decisionProblem = buildDecisionProblem());
    column->addWidget(m_list);
    column->addWidget(m_emptyState = buildEmptyState());
    column->addWidget(makeDivider(this));
    column->addWidget(buildFooter());

    connect(&approvals, &ApprovalSource::hookEnabledChanged, this, &MenuBarView::syncHookSwitch);
    connect(&approvals, &ApprovalSource::pendingRequestsChanged, this, &MenuBarView::syncRequests);
    connect(&approvals, &ApprovalSource::decisionProblemChanged, this, &MenuBarView::syncDecisionProblem);
    connect(m_hookSwitch, &QAbstractButton::toggled, &approvals, &ApprovalSource::setHookEnabled);
    syncHookSwitch(approvals.hookEnabled());
    syncRequests();
    syncDecisionProblem();
}

QWidget* MenuBarView::buildHeader() {
    auto* header = new QWidget(this);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QFont titleFont = font();
    titleFont.setBold(true);
    layout->addWidget(
        makeIconLabel(QStringLiteral("exclamationmark.shield"), themeColor(ThemeColor::primary), titleFont, header));
    layout->addWidget(makeTextLabel(QStringLiteral("Quillnest"), titleFont, themeColor(ThemeColor::primary), header));
    layout->addStretch();
    m_hookLabel->setObjectName(QStringLiteral("hookLabel"));
    m_hookLabel->setFont(captionFont(font()));
    m_hookLabel->setBuddy(m_hookSwitch);
    layout->addWidget(m_hookLabel);
    m_hookSwitch->setObjectName(QStringLiteral("hookSwitch"));
    layout->addWidget(m_hookSwitch);
    return header;
}

// One line above the cards while a decision could not be handed to the agent.
QLabel* MenuBarView::buildDecisionProblem() {
    auto* label = makeTextLabel({}, font(), themeColor(ThemeColor::red), this);
    label->setObjectName(QStringLiteral("decisionProblem"));
    label->setWordWrap(true);
    label->hide();
    return label;
}

void MenuBarView::syncDecisionProblem() {
    const QString problem = m_approvals.decisionProblem();
    m_decisionProblem->setText(problem);
    m_decisionProblem->setAccessibleName(problem);
    m_decisionProblem->setVisible(!problem.isEmpty());
}

QWidget* MenuBarView::buildBulkRow() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("bulkRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_countLabel = makeTextLabel(QString(), captionFont(font()), themeColor(ThemeColor::secondary), row);
    m_countLabel->setObjectName(QStringLiteral("countLabel"));
    layout->addWidget(m_countLabel);
    layout->addStretch();
    auto* denyAll = makeDecisionButton(QStringLiteral("Alle ablehnen"), QStringLiteral("denyAllButton"), false,
                                       themeColor(ThemeColor::red), bulkButtonPadding, row);
    auto* approveAll = makeDecisionButton(QStringLiteral("Alle genehmigen"), QStringLiteral("approveAllButton"), true,
                                          themeColor(ThemeColor::green), bulkButtonPadding, row);
    connect(denyAll, &QPushButton::clicked, &m_approvals, &ApprovalSource::denyAll);
    connect(approveAll, &QPushButton::clicked, &m_approvals, &ApprovalSource::approveAll);
    layout->addWidget(denyAll);
    layout->addWidget(approveAll);
    return row;
}

QWidget* MenuBarView::buildEmptyState() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("emptyState"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(6);
    m_emptyIcon = new QLabel(row);
    m_emptyIcon->setObjectName(QStringLiteral("emptyStateIcon"));
    m_emptyText = makeTextLabel(QString(), font(), themeColor(ThemeColor::secondary), row);
    m_emptyText->setObjectName(QStringLiteral("emptyStateText"));
    layout->addStretch();
    layout->addWidget(m_emptyIcon);
    layout->addWidget(m_emptyText);
    layout->addStretch();
    return row;
}

QToolButton* MenuBarView::footerButton(const QString& text, const QString& iconName, void (MenuBarView::*signal)()) {
    auto* button = new QToolButton(this);
    button->setText(text);
    button->setAccessibleName(text);
    button->setIcon(tintedIcon(iconName, themeColor(ThemeColor::primary)));
    button->setIconSize(QSize(14, 14));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(captionFont(font()));
    connect(button, &QToolButton::clicked, this, [this, signal] {
        // The panel steps aside for the window or the exit it leads to.
        hide();
        emit(this->*signal)();
    });
    return button;
}

QWidget* MenuBarView::buildFooter() {
    auto* footer = new QWidget(this);
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* dashboard =
        footerButton(QStringLiteral("Dashboard"), QStringLiteral("macwindow"), &MenuBarView::dashboardRequested);
    dashboard->setObjectName(QStringLiteral("dashboardButton"));
    auto* settings =
        footerButton(QStringLiteral("Einstellungen"), QStringLiteral("gearshape"), &MenuBarView::settingsRequested);
    settings->setObjectName(QStringLiteral("settingsButton"));
    auto* quit = footerButton(QStringLiteral("Beenden"), QStringLiteral("power"), &MenuBarView::quitRequested);
    quit->setObjectName(QStringLiteral("quitButton"));
    layout->addWidget(dashboard);
    layout->addWidget(settings);
    layout->addStretch();
    layout->addWidget(quit);
    return footer;
}

QAbstractButton* MenuBarView::hookSwitch() const {
    return m_hookSwitch;
}

QList<ApprovalCardView*> MenuBarView::cards() const {
    return m_cards->cards();
}

void MenuBarView::setClock(RelativeTimeText::Clock clock) {
    m_clock = std::move(clock);
    m_usage->setClock(m_clock);
    for (ApprovalCardView* card : cards())
        card->setClock(m_clock);
}

void MenuBarView::syncHookSwitch(bool enabled) {
    {
        const QSignalBlocker blocker(m_hookSwitch);
        m_hookSwitch->setChecked(enabled);
    }
    m_hookLabel->setText(enabled ? QStringLiteral("Aktiv") : QStringLiteral("Pausiert"));
    setTextColour(m_hookLabel, themeColor(enabled ? ThemeColor::primary : ThemeColor::secondary));
    m_hookSwitch->setAccessibleName(m_hookLabel->text());

    const int side = QFontMetrics(font()).height();
    const QString iconName = enabled ? QStringLiteral("checkmark.seal") : QStringLiteral("shield.slash");
    const QColor iconColour = themeColor(enabled ? ThemeColor::green : ThemeColor::secondary);
    m_emptyIcon->setPixmap(tintedPixmap(iconName, iconColour, QSize(side, side), devicePixelRatioF()));
    m_emptyIcon->setProperty("iconName", iconName);
    m_emptyText->setText(enabled ? QStringLiteral("Keine offenen Anfragen") : QStringLiteral("Hook pausiert"));
}

void MenuBarView::syncRequests() {
    const std::vector<CDApprovalRequest> pending = m_approvals.pendingRequests();
    std::vector<ApprovalCardColumn::PendingRequest> listed;
    listed.reserve(pending.size());
    for (const CDApprovalRequest& request : pending)
        listed.emplace_back(request, m_approvals.session(request));
    m_cards->sync(listed);

    const auto count = static_cast<qlonglong>(pending.size());
    m_countLabel->setText(QStringLiteral("%1 Anfragen").arg(count));
    m_bulkRow->setVisible(count >= 2);
    m_list->setVisible(count > 0);
    m_emptyState->setVisible(count == 0);
    fitListHeight();
}

ApprovalCardView* MenuBarView::makeCard(const ApprovalCardColumn::PendingRequest& pending) {
    auto* card = new ApprovalCardView(pending.first, pending.second, ApprovalCardView::Style::compact, true);
    if (m_clock)
        card->setClock(m_clock);
    connect(card, &ApprovalCardView::expandedChanged, this, &MenuBarView::fitListHeight);
    connect(card, &ApprovalCardView::approveRequested, &m_approvals, &ApprovalSource::approve);
    connect(card, &ApprovalCardView::denyRequested, &m_approvals, &ApprovalSource::deny);
    return card;
}

void MenuBarView::fitListHeight() {
    QWidget* content = m_list->widget();
    const int fullWidth = panelWidth - 2 * padding;
    int height = content->hasHeightForWidth() ? content->heightForWidth(fullWidth) : content->sizeHint().height();
    if (height > maximumListHeight) {
        const int narrower = fullWidth - m_list->verticalScrollBar()->sizeHint().width();
        if (content->hasHeightForWidth())
            height = content->heightForWidth(narrower);
    }
    m_list->setFixedHeight(std::clamp(height, 0, maximumListHeight));
    adjustSize();
}

QPoint MenuBarView::panelPosition(QSize size, const QRect& anchor, const QRect& available) {
    // Below an anchor in the upper half of the screen, above one in the lower
    // half; right-aligned with it, and always inside the available area.
    const bool belowAnchor = anchor.center().y() < available.center().y();
    int x = anchor.right() - size.width() + 1;
    int y = belowAnchor ? anchor.bottom() + 1 + gap : anchor.top() - gap - size.height();
    x = std::clamp(x, available.left() + gap,
                   std::max(available.left() + gap, available.right() + 1 - gap - size.width()));
    y = std::clamp(y, available.top() + gap,
                   std::max(available.top() + gap, available.bottom() + 1 - gap - size.height()));
    return {x, y};
}

void MenuBarView::showBeside(const QRect& trayIconGeometry) {
    QRect anchor = trayIconGeometry;
    QScreen* screen = anchor.isValid() ? QGuiApplication::screenAt(anchor.center()) : nullptr;
    if (!screen) {
        const QPoint cursor = QCursor::pos();
        screen = QGuiApplication::screenAt(cursor);
        anchor = QRect(cursor, QSize(1, 1));
    }
    if (!screen) {
        // Nothing known about where the user looks: the top-right corner, where tray areas usually are.
        screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            anchor = QRect(area.topRight(), QSize(1, 1));
        }
    }
    adjustSize();
    if (screen)
        move(panelPosition(size(), anchor, screen->availableGeometry()));
    show();
    raise();
    activateWindow();
}

} // namespace quillnest
