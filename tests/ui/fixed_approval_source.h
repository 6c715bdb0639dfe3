#pragma once

#include "ui/approval_source.h"

#include <algorithm>
#include <map>

namespace view_testing {

// Requests set by the test or the gallery. Decisions are recorded and take
// the request off the list, as the application state does.
class FixedApprovalSource final : public quillnest::ApprovalSource {
public:
    struct Decision {
        tandrel::Uuid requestId;
        bool approved;
        std::optional<QString> reason = std::nullopt;

        friend bool operator==(const Decision&, const Decision&) = default;
    };

    std::vector<quillnest::CDApprovalRequest> pendingRequests() const override { return m_pending; }
    std::optional<quillnest::CDSession> session(const quillnest::CDApprovalRequest& request) const override {
        const auto found = m_sessions.find(request.requestId);
        return found == m_sessions.end() ? std::nullopt : std::optional(found->second);
    }
    bool hookEnabled() const override { return m_hookEnabled; }
    QString decisionProblem() const override { return m_decisionProblem; }
    void setDecisionProblem(const QString& problem) {
        m_decisionProblem = problem;
        emit decisionProblemChanged();
    }

    void approve(const quillnest::CDApprovalRequest& request) override { decide(request.requestId, true); }
    void deny(const quillnest::CDApprovalRequest& request, const std::optional<QString>& reason) override {
        decide(request.requestId, false, reason);
    }
    void approveAll() override { decideAll(true); }
    void denyAll() override { decideAll(false); }
    void setHookEnabled(bool enabled) override {
        m_hookEnabled = enabled;
        emit hookEnabledChanged(enabled);
    }

    // Lists the request (newest first, as the store does) with its session.
    quillnest::CDApprovalRequest add(quillnest::CDApprovalRequest request,
                                     std::optional<quillnest::CDSession> session = std::nullopt) {
        if (session)
            m_sessions[request.requestId] = *session;
        const auto newer = [&request](const quillnest::CDApprovalRequest& listed) {
            return listed.createdAt >= request.createdAt;
        };
        m_pending.insert(std::partition_point(m_pending.begin(), m_pending.end(), newer), request);
        emit pendingRequestsChanged();
        return request;
    }

    std::vector<Decision> decisions;

private:
    void decide(const tandrel::Uuid& requestId, bool approved, std::optional<QString> reason = std::nullopt) {
        decisions.push_back({requestId, approved, std::move(reason)});
        std::erase_if(m_pending, [&](const auto& listed) { return listed.requestId == requestId; });
        emit pendingRequestsChanged();
    }

    void decideAll(bool approved) {
        for (const auto& request : pendingRequests())
            decide(request.requestId, approved);
    }

    std::vector<quillnest::CDApprovalRequest> m_pending;
    std::map<tandrel::Uuid, quillnest::CDSession> m_sessions;
    bool m_hookEnabled = true;
    QString m_decisionProblem;
};

} // namespace view_testing
