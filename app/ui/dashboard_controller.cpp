#include "ui/dashboard_controller.h"

#include "platform/workspace.h"
#include "sessions/session_scan_loop.h"
#include "sessions/transcript_reader.h"
#include "sessions/wiki_link.h"
#include "state/app_state.h"
#include "ui/session_appearance.h"
#include "ui/session_detail_overlay.h"
#include "ui/usage_source.h"

#include <QtConcurrent>
#include <algorithm>

namespace quillnest {

DashboardController::DashboardController(DashboardView& view, AppState& appState, UsageSource& usage,
                                         Workspace& workspace, SessionScanner::Dependencies scanning, QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_appState(appState)
    , m_usage(usage)
    , m_workspace(workspace)
    , m_scanner(std::move(scanning)) {
    connect(&view, &DashboardView::appeared, this, &DashboardController::appear);
    connect(&view, &DashboardView::disappeared, this, &DashboardController::disappear);
    connect(&view, &DashboardView::sessionOpened, this, &DashboardController::fillDetail);
    connect(&view, &DashboardView::actionRequested, this, &DashboardController::perform);
    connect(&view, &DashboardView::overrideRequested, &appState, &AppState::setSessionOverride);
    connect(&view, &DashboardView::approveRequested, &appState, &AppState::approve);
    connect(&view, &DashboardView::denyRequested, this,
            [this](const CDApprovalRequest& request, const std::optional<QString>& reason) {
                m_appState.deny(request, reason ? std::optional(reason->toStdString()) : std::nullopt);
            });
    connect(&view, &DashboardView::approveAllRequested, &appState, &AppState::approveAll);
    connect(&view, &DashboardView::denyAllRequested, &appState, &AppState::denyAll);
    connect(&view, &DashboardView::hookToggled, &appState, &AppState::setHookEnabled);
    connect(&view, &DashboardView::wikiRequested, this, [this] { m_workspace.openUrl(WikiLink::baseURL()); });
    connect(&view, &DashboardView::cleanupConfirmed, this, [this] {
        m_appState.clearCompletedHistory();
        m_appState.refresh();
    });

    connect(&appState, &AppState::hookEnabledChanged, &view, &DashboardView::setHookEnabled);
    connect(&appState, &AppState::pendingRequestsChanged, this, &DashboardController::syncPending);
    connect(&appState, &AppState::sessionOverridesChanged, this, &DashboardController::syncSessions);
    connect(&m_scanner, &SessionScanner::sessionsChanged, this, &DashboardController::syncSessions);
    connect(&m_scanner, &SessionScanner::isScanningChanged, &view, &DashboardView::setScanning);

    view.setHookEnabled(appState.hookEnabled());
    syncPending();
}

DashboardController::~DashboardController() = default;

void DashboardController::appear() {
    m_appState.refresh();
    m_usage.refreshIfStale();
    if (m_loop)
        return;
    m_loop = std::make_unique<SessionScanLoop>(
        m_scanner, [this](const std::set<std::string>& sessionIds) { m_appState.pruneSessionOverrides(sessionIds); });
    m_loop->start();
}

void DashboardController::disappear() {
    // A scan still running ends without a loop to start the next one.
    m_loop.reset();
}

std::vector<DashboardView::PendingRequest>
DashboardController::pendingOf(const std::optional<std::string>& sessionId) const {
    std::vector<DashboardView::PendingRequest> pending;
    for (const CDApprovalRequest& request : m_appState.pendingRequests()) {
        auto session = m_appState.session(request);
        if (!sessionId || (session && session->sessionId == *sessionId))
            pending.emplace_back(request, std::move(session));
    }
    return pending;
}

void DashboardController::syncPending() {
    // Most reports repeat the list: nothing to look up or to draw then.
    if (m_shownPending == m_appState.pendingRequests())
        return;
    m_shownPending = m_appState.pendingRequests();
    m_view.setPendingRequests(pendingOf(std::nullopt));
    syncSessions();
    if (const auto selected = m_view.selectedSession())
        m_view.detail()->setPendingRequests(pendingOf(selected->id));
}

std::vector<SessionListing> DashboardController::listings() const {
    std::map<std::string, qint64> pendingCounts;
    for (const auto& [request, session] : pendingOf(std::nullopt))
        if (session)
            ++pendingCounts[session->sessionId];
    const auto& overrides = m_appState.sessionOverrides();
    std::vector<SessionListing> listings;
    for (const ScannedSession& session : m_scanner.sessions()) {
        SessionListing listing{session};
        listing.pendingCount = pendingCounts[session.id];
        if (const auto found = overrides.find(session.id); found != overrides.end())
            listing.hookOverride = found->second;
        listing.wikiUrl = WikiLink::wikiURL(session.workingDirectory);
        listings.push_back(std::move(listing));
    }
    return listings;
}

void DashboardController::syncSessions() {
    m_view.setSessions(listings());
}

void DashboardController::fillDetail(const ScannedSession& session) {
    SessionDetailOverlay* detail = m_view.detail();
    detail->setPendingRequests(pendingOf(session.id));
    std::vector<CDApprovalRequest> history;
    std::optional<CDSession> stored;
    if (Store* store = m_appState.modelContext()) {
        stored = store->fetchSession(session.id);
        if (stored)
            history = store->requests(*stored);
    }
    // Newest first: the latest decisions are the ones the user looks for.
    std::reverse(history.begin(), history.end());
    detail->setHistory(history, stored);
    loadMessages(session);
}

void DashboardController::loadMessages(const ScannedSession& session) {
    QtConcurrent::run([path = session.transcriptPath] {
        return TranscriptReader().readMessages(path, chatMessageCount);
    }).then(this, [this, id = session.id](const std::vector<TranscriptMessage>& messages) {
        // Another session may have been opened while this one was read.
        if (const auto selected = m_view.selectedSession(); selected && selected->id == id)
            m_view.detail()->setMessages(messages);
    });
}

void DashboardController::perform(SessionAction action, const ScannedSession& session) {
    switch (action) {
    case SessionAction::openWiki:
        if (const auto url = WikiLink::wikiURL(session.workingDirectory))
            m_workspace.openUrl(*url);
        return;
    case SessionAction::resume:
        m_appState.resumeInTerminal(session.id, session.workingDirectory,
                                    SessionAppearance::projectName(session.workingDirectory).toStdString());
        return;
    case SessionAction::revealTerminal:
        revealTerminal(session);
        return;
    case SessionAction::copySessionId:
        m_workspace.copyText(QString::fromStdString(session.id));
        return;
    case SessionAction::revealTranscript:
        m_workspace.revealFile(session.transcriptPath);
        return;
    }
}

void DashboardController::revealTerminal(const ScannedSession& session) {
    const auto notFound = [this] {
        m_view.showNotice(QStringLiteral("Terminal-Tab nicht gefunden"));
    };
    if (!session.tty) {
        notFound();
        return;
    }
    m_appState.terminalResume().revealTerminalTab(*session.tty, this, [notFound](bool found) {
        if (!found)
            notFound();
    });
}

} // namespace quillnest
