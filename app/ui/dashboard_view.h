#pragma once

#include "core/cd_approval_request.h"
#include "core/cd_session.h"
#include "ui/relative_time_text.h"
#include "ui/session_listing.h"

#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QMessageBox;
class QProgressBar;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class QWidget;

namespace quillnest {

class ApprovalCardView;
class DashboardBackground;
class DashboardHeader;
class PendingRequestsSection;
class SessionDetailOverlay;
class SessionRow;
class UsageSource;

// The main window's content: the header, the open requests as cards, the
// agent's recent sessions and, above them, the detail of the session the user
// opened. Always dark. Shows the values it is given and reports what the user
// asks for as signals; appeared and disappeared tell its owner when it costs
// something to keep it current.
class DashboardView : public QWidget {
    Q_OBJECT
public:
    using PendingRequest = std::pair<CDApprovalRequest, std::optional<CDSession>>;

    explicit DashboardView(UsageSource& usage, QWidget* parent = nullptr);

    // Whether the desktop asks for animations (the platform's setting).
    static bool platformPrefersReducedMotion();
    void setReduceMotion(bool reduce) { m_reduceMotion = reduce; }
    void setClock(RelativeTimeText::Clock clock);

    void setHookEnabled(bool enabled);
    void setPendingRequests(const std::vector<PendingRequest>& requests);
    void setSessions(const std::vector<SessionListing>& sessions);
    void setScanning(bool scanning);
    // One short line at the bottom of the window, gone after a few seconds.
    void showNotice(const QString& text);

    // Opens the detail of the session (as the click on its row does).
    void openSession(const ScannedSession& session);
    void closeSession();
    // The open detail, or null.
    SessionDetailOverlay* detail() const { return m_detail; }
    std::optional<ScannedSession> selectedSession() const;

    // Asks whether to clear the completed history; cleanupConfirmed follows a yes.
    void confirmCleanup();
    QMessageBox* cleanupDialog() const { return m_cleanupDialog; }

    DashboardHeader* header() const { return m_header; }
    QList<ApprovalCardView*> pendingCards() const;
    QList<SessionRow*> sessionRows() const;
    QString emptySessionsText() const;
    QString noticeText() const;
    bool isScanIndicatorVisible() const;

    static constexpr int noticeDurationMs = 6000;
    static constexpr int defaultWidth = 860;
    static constexpr int defaultHeight = 640;

    QSize sizeHint() const override;

signals:
    void appeared();
    void disappeared();
    void sessionOpened(const quillnest::ScannedSession& session);
    void sessionClosed();
    void actionRequested(quillnest::SessionAction action, const quillnest::ScannedSession& session);
    void overrideRequested(const std::string& sessionId, std::optional<bool> value);
    void approveRequested(const quillnest::CDApprovalRequest& request);
    void denyRequested(const quillnest::CDApprovalRequest& request, const std::optional<QString>& reason);
    void approveAllRequested();
    void denyAllRequested();
    void hookToggled(bool enabled);
    void wikiRequested();
    void settingsRequested();
    void cleanupConfirmed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildSessionsSection(QWidget* parent);
    SessionRow* makeRow(const SessionListing& listing);
    std::optional<SessionListing> listingOf(const std::string& sessionId) const;
    void layOut();

    RelativeTimeText::Clock m_clock;
    bool m_reduceMotion;
    std::vector<SessionListing> m_sessions;
    std::map<std::string, SessionRow*> m_rows;
    DashboardBackground* m_background;
    QScrollArea* m_scroll;
    DashboardHeader* m_header;
    PendingRequestsSection* m_pending;
    QProgressBar* m_scanIndicator = nullptr;
    QVBoxLayout* m_sessionColumn = nullptr;
    QLabel* m_emptySessions = nullptr;
    QScrollArea* m_detailScroll;
    SessionDetailOverlay* m_detail = nullptr;
    QLabel* m_notice;
    QTimer* m_noticeTimer;
    QMessageBox* m_cleanupDialog = nullptr;
};

} // namespace quillnest
