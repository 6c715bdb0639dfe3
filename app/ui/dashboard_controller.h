#pragma once

#include "sessions/session_scanner.h"
#include "ui/dashboard_view.h"

#include <QObject>
#include <memory>

namespace quillnest {

class AppState;
class SessionScanLoop;
class UsageSource;
class Workspace;

// Keeps a DashboardView current and carries out what the user asks in it:
// the application state's requests, switches and history, the scanned
// sessions, the usage figures, the terminals, the wiki, the clipboard and the
// file manager. Scans only while the view is shown.
class DashboardController : public QObject {
    Q_OBJECT
public:
    // The number of chat messages a session's detail shows.
    static constexpr std::size_t chatMessageCount = 8;

    DashboardController(DashboardView& view, AppState& appState, UsageSource& usage, Workspace& workspace,
                        SessionScanner::Dependencies scanning = {}, QObject* parent = nullptr);
    ~DashboardController() override;

    SessionScanner& scanner() { return m_scanner; }
    bool isScanLoopRunning() const { return m_loop != nullptr; }

private:
    void appear();
    void disappear();
    void syncPending();
    void syncSessions();
    std::vector<SessionListing> listings() const;
    std::vector<DashboardView::PendingRequest> pendingOf(const std::optional<std::string>& sessionId) const;
    void fillDetail(const ScannedSession& session);
    void loadMessages(const ScannedSession& session);
    void perform(SessionAction action, const ScannedSession& session);
    void revealTerminal(const ScannedSession& session);

    DashboardView& m_view;
    AppState& m_appState;
    UsageSource& m_usage;
    Workspace& m_workspace;
    SessionScanner m_scanner;
    std::unique_ptr<SessionScanLoop> m_loop;
    // The pending list as last shown; the application state reports it after every poll.
    std::optional<std::vector<CDApprovalRequest>> m_shownPending;
};

} // namespace quillnest
