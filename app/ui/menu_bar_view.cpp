#include "menu_bar_view.h"

#include "app_state.h"
#include "approval_card_view.h"
#include "icon_catalog.h"
#include "theme_color.h"
#include "toggle_switch.h"
#include "usage_section_view.h"
#include "view_style.h"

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
#include <set>

namespace quillnest {
namespace {

constexpr int padding = 14;
constexpr int spacing = 12;
constexpr int cardSpacing = 8;
// Between the panel and the tray icon or the screen's edge.
constexpr int gap = 4;

QPushButton* bulkButton(const QString& text, const QString& objectName, bool prominent, const QColor& colour,
                        QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(captionFont(button->font(), prominent));
    if (prominent)
        button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: 1px solid %1;"
                                             " border-radius: 6px; padding: 3px 10px; }")
                                  .arg(colour.name()));
    else
        button->setStyleSheet(QStringLiteral("QPushButton { background-color: transparent; color: %1;"
                                             " border: 1px solid %1; border-radius: 6px; padding: 3px 10px; }")
                                  .arg(colour.name()));
    return button;
}

} // namespace

MenuBarView::MenuBarView(AppState& appState, UsageSource& usage, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , appState_(appState)
    , hookSwitch_(new ToggleSwitch(this))
    , hookLabel_(new QLabel(this))
    , usage_(new UsageSectionView(usage, this))
    , countLabel_(nullptr)
    , list_(new QScrollArea(this))
    , cardColumn_(nullptr)
    , emptyIcon_(nullptr)
    , emptyText_(nullptr) {
    setObjectName(QStringLiteral("menuBarView"));
    setAccessibleName(QStringLiteral("Quillnest"));
    setWindowTitle(QStringLiteral("Quillnest"));
    setFixedWidth(panelWidth);
    setAutoFillBackground(true);

    auto* cards = new QWidget;
    cards->setObjectName(QStringLiteral("cardList"));
    cardColumn_ = new QVBoxLayout(cards);
    cardColumn_->setContentsMargins(0, 0, 0, 0);
    cardColumn_->setSpacing(cardSpacing);
    cardColumn_->addStretch();
    list_->setObjectName(QStringLiteral("requestList"));
    list_->setWidget(cards);
    list_->setWidgetResizable(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->viewport()->setAutoFillBackground(false);
    cards->setAutoFillBackground(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    column->addWidget(buildHeader());
    column->addWidget(usage_);
    column->addWidget(bulkRow_ = buildBulkRow());
    column->addWidget(list_);
    column->addWidget(emptyState_ = buildEmptyState());
    column->addWidget(makeDivider(this));
    column->addWidget(buildFooter());

    connect(&appState, &AppState::hookEnabledChanged, this, &MenuBarView::syncHookSwitch);
    connect(&appState, &AppState::pendingRequestsChanged, this, &MenuBarView::syncRequests);
    connect(hookSwitch_, &QAbstractButton::toggled, this, [this](bool on) { appState_.setHookEnabled(on); });
    syncHookSwitch(appState.hookEnabled());
    syncRequests();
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
    hookLabel_->setObjectName(QStringLiteral("hookLabel"));
    hookLabel_->setFont(captionFont(font()));
    hookLabel_->setBuddy(hookSwitch_);
    layout->addWidget(hookLabel_);
    hookSwitch_->setObjectName(QStringLiteral("hookSwitch"));
    layout->addWidget(hookSwitch_);
    return header;
}

QWidget* MenuBarView::buildBulkRow() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("bulkRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    countLabel_ = makeTextLabel(QString(), captionFont(font()), themeColor(ThemeColor::secondary), row);
    countLabel_->setObjectName(QStringLiteral("countLabel"));
    layout->addWidget(countLabel_);
    layout->addStretch();
    auto* denyAll = bulkButton(QStringLiteral("Alle ablehnen"), QStringLiteral("denyAllButton"), false,
                               themeColor(ThemeColor::red), row);
    auto* approveAll = bulkButton(QStringLiteral("Alle genehmigen"), QStringLiteral("approveAllButton"), true,
                                  themeColor(ThemeColor::green), row);
    connect(denyAll, &QPushButton::clicked, this, [this] { appState_.denyAll(); });
    connect(approveAll, &QPushButton::clicked, this, [this] { appState_.approveAll(); });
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
    emptyIcon_ = new QLabel(row);
    emptyIcon_->setObjectName(QStringLiteral("emptyStateIcon"));
    emptyText_ = makeTextLabel(QString(), font(), themeColor(ThemeColor::secondary), row);
    emptyText_->setObjectName(QStringLiteral("emptyStateText"));
    layout->addStretch();
    layout->addWidget(emptyIcon_);
    layout->addWidget(emptyText_);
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
    return hookSwitch_;
}

QList<ApprovalCardView*> MenuBarView::cards() const {
    QList<ApprovalCardView*> result;
    for (int index = 0; index < cardColumn_->count(); ++index)
        if (auto* card = qobject_cast<ApprovalCardView*>(cardColumn_->itemAt(index)->widget()))
            result.append(card);
    return result;
}

void MenuBarView::setClock(RelativeTimeText::Clock clock) {
    clock_ = std::move(clock);
    usage_->setClock(clock_);
    for (ApprovalCardView* card : cards())
        card->setClock(clock_);
}

void MenuBarView::syncHookSwitch(bool enabled) {
    {
        const QSignalBlocker blocker(hookSwitch_);
        hookSwitch_->setChecked(enabled);
    }
    hookLabel_->setText(enabled ? QStringLiteral("Aktiv") : QStringLiteral("Pausiert"));
    setTextColour(hookLabel_, themeColor(enabled ? ThemeColor::primary : ThemeColor::secondary));
    hookSwitch_->setAccessibleName(hookLabel_->text());

    const int side = QFontMetrics(font()).height();
    const QString iconName = enabled ? QStringLiteral("checkmark.seal") : QStringLiteral("shield.slash");
    const QColor iconColour = themeColor(enabled ? ThemeColor::green : ThemeColor::secondary);
    emptyIcon_->setPixmap(tintedPixmap(iconName, iconColour, QSize(side, side), devicePixelRatioF()));
    emptyIcon_->setProperty("iconName", iconName);
    emptyText_->setText(enabled ? QStringLiteral("Keine offenen Anfragen") : QStringLiteral("Hook pausiert"));
}

void MenuBarView::syncRequests() {
    const std::vector<CDApprovalRequest>& pending = appState_.pendingRequests();
    std::set<tandrel::Uuid> shown;
    for (const CDApprovalRequest& request : pending)
        shown.insert(request.requestId);
    for (auto it = cardsById_.begin(); it != cardsById_.end();) {
        if (shown.count(it.key()) != 0) {
            ++it;
            continue;
        }
        // The card may be the one whose button decided it: delete it after that click.
        it.value()->hide();
        it.value()->setParent(nullptr);
        it.value()->deleteLater();
        it = cardsById_.erase(it);
    }

    int index = 0;
    for (const CDApprovalRequest& request : pending) {
        ApprovalCardView* card = cardsById_.value(request.requestId);
        if (card) {
            card->setRequest(request);
            cardColumn_->removeWidget(card);
        } else {
            card = new ApprovalCardView(appState_, request, ApprovalCardView::Style::compact, true);
            if (clock_)
                card->setClock(clock_);
            connect(card, &ApprovalCardView::expandedChanged, this, &MenuBarView::fitListHeight);
            cardsById_.insert(request.requestId, card);
        }
        cardColumn_->insertWidget(index++, card);
    }

    const auto count = static_cast<qlonglong>(pending.size());
    countLabel_->setText(QStringLiteral("%1 Anfragen").arg(count));
    bulkRow_->setVisible(count >= 2);
    list_->setVisible(count > 0);
    emptyState_->setVisible(count == 0);
    fitListHeight();
}

void MenuBarView::fitListHeight() {
    QWidget* content = list_->widget();
    const int fullWidth = panelWidth - 2 * padding;
    int height = content->hasHeightForWidth() ? content->heightForWidth(fullWidth) : content->sizeHint().height();
    if (height > maximumListHeight) {
        const int narrower = fullWidth - list_->verticalScrollBar()->sizeHint().width();
        if (content->hasHeightForWidth())
            height = content->heightForWidth(narrower);
    }
    list_->setFixedHeight(std::clamp(height, 0, maximumListHeight));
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
