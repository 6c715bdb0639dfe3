#pragma once

#include "core/cd_approval_request.h"
#include "core/cd_session.h"

#include <QObject>
#include <QString>
#include <optional>
#include <vector>

namespace quillnest {

class AppState;

// What the request views read and the decisions they ask for. The views
// depend on this rather than on AppState so that they can be shown with any
// requests, without a watcher or a store behind them.
class ApprovalSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual std::vector<CDApprovalRequest> pendingRequests() const = 0;
    // The session the request belongs to; absent when it has none or it is unknown.
    virtual std::optional<CDSession> session(const CDApprovalRequest& request) const = 0;
    virtual bool hookEnabled() const = 0;
    // Why the last decision did not reach the agent, one line; empty when it did.
    virtual QString decisionProblem() const { return {}; }

    virtual void approve(const CDApprovalRequest& request) = 0;
    // reason: the user's line for the agent; absent for a plain denial.
    virtual void deny(const CDApprovalRequest& request, const std::optional<QString>& reason) = 0;
    virtual void approveAll() = 0;
    virtual void denyAll() = 0;
    virtual void setHookEnabled(bool enabled) = 0;

signals:
    void pendingRequestsChanged();
    void hookEnabledChanged(bool enabled);
    void decisionProblemChanged();
};

// The application state seen as an ApprovalSource.
class AppStateApprovalSource final : public ApprovalSource {
    Q_OBJECT
public:
    explicit AppStateApprovalSource(AppState& state, QObject* parent = nullptr);

    std::vector<CDApprovalRequest> pendingRequests() const override;
    std::optional<CDSession> session(const CDApprovalRequest& request) const override;
    bool hookEnabled() const override;
    QString decisionProblem() const override;
    void approve(const CDApprovalRequest& request) override;
    void deny(const CDApprovalRequest& request, const std::optional<QString>& reason) override;
    void approveAll() override;
    void denyAll() override;
    void setHookEnabled(bool enabled) override;

private:
    AppState& m_state;
};

} // namespace quillnest
