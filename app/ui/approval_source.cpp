#include "ui/approval_source.h"

#include "state/app_state.h"

namespace quillnest {

AppStateApprovalSource::AppStateApprovalSource(AppState& state, QObject* parent)
    : ApprovalSource(parent)
    , m_state(state) {
    connect(&state, &AppState::pendingRequestsChanged, this, &ApprovalSource::pendingRequestsChanged);
    connect(&state, &AppState::hookEnabledChanged, this, &ApprovalSource::hookEnabledChanged);
    connect(&state, &AppState::decisionProblemChanged, this, &ApprovalSource::decisionProblemChanged);
}

std::vector<CDApprovalRequest> AppStateApprovalSource::pendingRequests() const {
    return m_state.pendingRequests();
}

std::optional<CDSession> AppStateApprovalSource::session(const CDApprovalRequest& request) const {
    return m_state.session(request);
}

bool AppStateApprovalSource::hookEnabled() const {
    return m_state.hookEnabled();
}

QString AppStateApprovalSource::decisionProblem() const {
    return m_state.decisionProblem();
}

void AppStateApprovalSource::approve(const CDApprovalRequest& request) {
    m_state.approve(request);
}

void AppStateApprovalSource::deny(const CDApprovalRequest& request, const std::optional<QString>& reason) {
    m_state.deny(request, reason ? std::optional<std::string>(reason->toStdString()) : std::nullopt);
}

void AppStateApprovalSource::approveAll() {
    m_state.approveAll();
}

void AppStateApprovalSource::denyAll() {
    m_state.denyAll();
}

void AppStateApprovalSource::setHookEnabled(bool enabled) {
    m_state.setHookEnabled(enabled);
}

} // namespace quillnest
