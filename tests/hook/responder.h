#pragma once

#include "tandrel/approval_response.h"
#include "tandrel/file_ipc.h"
#include "tandrel/tool_approval_request.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace hook_testing {

// Plays the application: watches the pending directory and answers each new
// request once, with whatever the decision function returns (nothing means
// the request is left unanswered).
class Responder {
public:
    using Decision = std::function<std::optional<tandrel::ApprovalResponse>(const tandrel::ToolApprovalRequest&)>;

    Responder(tandrel::FileIPC ipc, Decision decide);
    ~Responder();
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    // Every request seen so far, in the order they were seen.
    std::vector<tandrel::ToolApprovalRequest> requests() const;

private:
    void answerNewRequests();

    tandrel::FileIPC m_ipc;
    Decision m_decide;
    mutable std::mutex m_mutex;
    std::vector<tandrel::ToolApprovalRequest> m_requests;
    std::set<tandrel::Uuid> m_answered;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

Responder::Decision approveAs(const std::string& responder);
Responder::Decision denyAs(const std::string& responder, std::optional<std::string> reason = std::nullopt);
Responder::Decision leaveUnanswered();

} // namespace hook_testing
