#include "ui/dashboard_view.h"

#include "ui/approval_card_view.h"
#include "ui/dashboard_background.h"
#include "ui/dashboard_header.h"
#include "ui/dashboard_palette.h"
#include "ui/pending_requests_section.h"
#include "ui/section_title.h"
#include "ui/session_detail_overlay.h"
#include "ui/session_row.h"
#include "ui/theme_color.h"
#include "ui/view_style.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillnest {
namespace {

constexpr int margin = 24;
// How far the list fades while a session's detail lies above it.
constexpr qreal backgroundOpacity = 0.25;

QScrollArea* transparentScrollArea(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return scroll;
}

QVBoxLayout* column(QWidget* owner, int spacing, const QMargins& margins = {}) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

DashboardView::DashboardView(UsageSource& usage, QWidget* parent)
    : QWidget(parent)
    , m_reduceMotion(platformPrefersReducedMotion())
    , m_background(new DashboardBackground(this))
    , m_header(new DashboardHeader(usage))
    , m_pending(new PendingRequestsSection)
    , m_notice(new QLabel(this))
    , m_noticeTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("dashboardView"));
    setAccessibleName(QStringLiteral("Dashboard"));
    setPalette(dashboardPalette());

    auto* content = new QWidget;
    auto* layout = column(content, 20, QMargins(margin, margin, margin, margin));
    layout->addWidget(m_header);
    layout->addWidget(m_pending);
    layout->addWidget(buildSessionsSection(content));
    layout->addStretch();
    m_scroll = transparentScrollArea(content, this);
    m_scroll->setObjectName(QStringLiteral("dashboardScroll"));

    m_detailScroll = transparentScrollArea(new QWidget, this);
    m_detailScroll->setObjectName(QStringLiteral("detailScroll"));
    m_detailScroll->hide();

    m_notice->setObjectName(QStringLiteral("dashboardNotice"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: white; border-radius: 8px;"
                                           " padding: 6px 14px; }")
                                .arg(withOpacity(themeColor(ThemeColor::orange), 0.9).name(QColor::HexArgb)));
    m_notice->hide();
    m_noticeTimer->setSingleShot(true);
    m_noticeTimer->setInterval(noticeDurationMs);
    connect(m_noticeTimer, &QTimer::timeout, m_notice, &QLabel::hide);

    connect(m_header, &DashboardHeader::hookToggled, this, &DashboardView::hookToggled);
    connect(m_header, &DashboardHeader::wikiRequested, this, &DashboardView::wikiRequested);
    connect(m_header, &DashboardHeader::settingsRequested, this, &DashboardView::settingsRequested);
    connect(m_header, &DashboardHeader::cleanupRequested, this, &DashboardView::confirmCleanup);
    connect(m_pending, &PendingRequestsSection::approveRequested, this, &DashboardView::approveRequested);
    connect(m_pending, &PendingRequestsSection::denyRequested, this, &DashboardView::denyRequested);
    connect(m_pending, &PendingRequestsSection::approveAllRequested, this, &DashboardView::approveAllRequested);
    connect(m_pending, &PendingRequestsSection::denyAllRequested, this, &DashboardView::denyAllRequested);
    setPendingRequests({});
    setSessions({});
    setScanning(false);
}

QSize DashboardView::sizeHint() const {
    return {defaultWidth, defaultHeight};
}

bool DashboardView::platformPrefersReducedMotion() {
    return !QApplication::isEffectEnabled(Qt::UI_General);
}

QWidget* DashboardView::buildSessionsSection(QWidget* parent) {
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("sessionsSection"));
    section->setAccessibleName(QStringLiteral("Sitzungen"));
    auto* layout = column(section, 10);
    auto* top = new QHBoxLayout;
    top->addWidget(new SectionTitle(QStringLiteral("Sitzungen"), QStringLiteral("clock.arrow.circlepath"), section));
    m_scanIndicator = new QProgressBar(section);
    m_scanIndicator->setObjectName(QStringLiteral("scanIndicator"));
    m_scanIndicator->setAccessibleName(QStringLiteral("Sitzungen werden gesucht"));
    m_scanIndicator->setRange(0, 0);
    m_scanIndicator->setTextVisible(false);
    m_scanIndicator->setFixedSize(48, 6);
    top->addWidget(m_scanIndicator);
    top->addStretch();
    layout->addLayout(top);
    auto* rows = new QWidget(section);
    m_sessionColumn = column(rows, 6);
    layout->addWidget(rows);
    m_emptySessions = makeTextLabel(QStringLiteral("Keine Claude-Code-Sitzungen der letzten 30 Tage gefunden."), font(),
                                    dashboardText(0.62), section);
    m_emptySessions->setObjectName(QStringLiteral("emptySessions"));
    m_emptySessions->setWordWrap(true);
    layout->addWidget(m_emptySessions);
    return section;
}

void DashboardView::setClock(RelativeTimeText::Clock clock) {
    m_clock = clock;
    m_pending->setClock(std::move(clock));
}

void DashboardView::setHookEnabled(bool enabled) {
    m_header->setHookEnabled(enabled);
}

void DashboardView::setPendingRequests(const std::vector<PendingRequest>& requests) {
    m_pending->setRequests(requests);
}

SessionRow* DashboardView::makeRow(const SessionListing& listing) {
    auto* row = new SessionRow(listing, m_clock);
    connect(row, &SessionRow::openRequested, this, &DashboardView::openSession);
    connect(row, &SessionRow::actionRequested, this, &DashboardView::actionRequested);
    connect(row, &SessionRow::overrideRequested, this, &DashboardView::overrideRequested);
    return row;
}

void DashboardView::setSessions(const std::vector<SessionListing>& sessions) {
    if (sessions == m_sessions && !m_rows.empty())
        return;
    m_sessions = sessions;
    // Rows whose session changed are made anew; the others stay as they are.
    std::map<std::string, SessionRow*> rows;
    for (const SessionListing& listing : sessions) {
        const auto kept = m_rows.find(listing.session.id);
        if (kept != m_rows.end() && kept->second->listing() == listing) {
            rows[listing.session.id] = kept->second;
            m_rows.erase(kept);
        } else {
            rows[listing.session.id] = makeRow(listing);
        }
    }
    for (const auto& [id, row] : m_rows) {
        m_sessionColumn->removeWidget(row);
        discardLater(row);
    }
    m_rows = std::move(rows);
    const auto selected = selectedSession();
    for (int index = 0; const SessionListing& listing : sessions) {
        SessionRow* row = m_rows.at(listing.session.id);
        m_sessionColumn->removeWidget(row);
        m_sessionColumn->insertWidget(index++, row);
        // The open session's row steps aside while its detail shows.
        row->setVisible(!selected || selected->id != listing.session.id);
    }
    m_emptySessions->setVisible(sessions.empty());
    if (m_detail && selected)
        if (const auto listing = listingOf(selected->id))
            m_detail->setListing(*listing);
}

void DashboardView::setScanning(bool scanning) {
    m_scanIndicator->setVisible(scanning);
}

void DashboardView::showNotice(const QString& text) {
    m_notice->setText(text);
    m_notice->setAccessibleName(text);
    m_notice->adjustSize();
    m_notice->show();
    m_notice->raise();
    layOut();
    m_noticeTimer->start();
}

std::optional<SessionListing> DashboardView::listingOf(const std::string& sessionId) const {
    for (const SessionListing& listing : m_sessions)
        if (listing.session.id == sessionId)
            return listing;
    return std::nullopt;
}

void DashboardView::openSession(const ScannedSession& session) {
    const SessionListing listing = listingOf(session.id).value_or(SessionListing{session});
    closeSession();
    m_detail = new SessionDetailOverlay(listing, m_clock, m_reduceMotion);
    connect(m_detail, &SessionDetailOverlay::closeRequested, this, &DashboardView::closeSession);
    connect(m_detail, &SessionDetailOverlay::actionRequested, this, &DashboardView::actionRequested);
    connect(m_detail, &SessionDetailOverlay::overrideRequested, this, &DashboardView::overrideRequested);
    connect(m_detail, &SessionDetailOverlay::approveRequested, this, &DashboardView::approveRequested);
    connect(m_detail, &SessionDetailOverlay::denyRequested, this, &DashboardView::denyRequested);
    connect(m_detail, &SessionDetailOverlay::approveAllRequested, this, &DashboardView::approveAllRequested);
    connect(m_detail, &SessionDetailOverlay::denyAllRequested, this, &DashboardView::denyAllRequested);
    delete m_detailScroll->takeWidget();
    m_detailScroll->setWidget(m_detail);
    m_detailScroll->show();
    m_detailScroll->raise();
    m_notice->raise();

    auto* fade = new QGraphicsOpacityEffect(m_scroll);
    fade->setOpacity(backgroundOpacity);
    m_scroll->setGraphicsEffect(fade);
    m_scroll->setEnabled(false);
    for (SessionRow* row : sessionRows())
        row->setVisible(row->listing().session.id != session.id);

    emit sessionOpened(session);
    m_detail->reveal();
    m_detail->setFocus();
    m_detail->backButton()->setFocus();
}

void DashboardView::closeSession() {
    if (!m_detail)
        return;
    m_detailScroll->hide();
    // The detail may be closing from its own back button: delete it once that click is over.
    QWidget* detail = m_detailScroll->takeWidget();
    m_detail = nullptr;
    discardLater(detail);
    m_scroll->setGraphicsEffect(nullptr);
    m_scroll->setEnabled(true);
    for (SessionRow* row : sessionRows())
        row->show();
    emit sessionClosed();
}

std::optional<ScannedSession> DashboardView::selectedSession() const {
    if (!m_detail)
        return std::nullopt;
    return m_detail->listing().session;
}

void DashboardView::confirmCleanup() {
    if (m_cleanupDialog)
        return;
    m_cleanupDialog = new QMessageBox(QMessageBox::Warning, QStringLiteral("App-Verlauf aufräumen?"),
                                      QStringLiteral("App-Verlauf aufräumen?"), QMessageBox::NoButton, this);
    m_cleanupDialog->setObjectName(QStringLiteral("cleanupDialog"));
    m_cleanupDialog->setAccessibleName(QStringLiteral("App-Verlauf aufräumen?"));
    m_cleanupDialog->setInformativeText(QStringLiteral("Entfernt gespeicherte Anfrage-Verläufe ohne offene Anfragen. "
                                                       "Die Sitzungen selbst (Transcripts) bleiben unberührt."));
    QPushButton* clear =
        m_cleanupDialog->addButton(QStringLiteral("Erledigte Sessions löschen"), QMessageBox::DestructiveRole);
    clear->setObjectName(QStringLiteral("cleanupConfirmButton"));
    clear->setAccessibleName(clear->text());
    m_cleanupDialog->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole)
        ->setAccessibleName(QStringLiteral("Abbrechen"));
    m_cleanupDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_cleanupDialog, &QMessageBox::finished, this, [this, clear] {
        const bool confirmed = m_cleanupDialog->clickedButton() == clear;
        m_cleanupDialog = nullptr;
        if (confirmed)
            emit cleanupConfirmed();
    });
    m_cleanupDialog->open();
}

QList<ApprovalCardView*> DashboardView::pendingCards() const {
    return m_pending->cards();
}

QList<SessionRow*> DashboardView::sessionRows() const {
    return widgetsIn<SessionRow>(m_sessionColumn);
}

QString DashboardView::emptySessionsText() const {
    return m_emptySessions->isVisibleTo(this) ? m_emptySessions->text() : QString();
}

QString DashboardView::noticeText() const {
    return m_notice->isVisibleTo(this) ? m_notice->text() : QString();
}

bool DashboardView::isScanIndicatorVisible() const {
    return m_scanIndicator->isVisibleTo(this);
}

void DashboardView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    emit appeared();
}

void DashboardView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit disappeared();
}

void DashboardView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void DashboardView::layOut() {
    m_background->setGeometry(rect());
    m_scroll->setGeometry(rect());
    m_detailScroll->setGeometry(rect());
    const QSize notice = m_notice->sizeHint();
    m_notice->setGeometry((width() - notice.width()) / 2, height() - notice.height() - 16, notice.width(),
                          notice.height());
}

} // namespace quillnest
