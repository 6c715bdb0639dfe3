#include "responder.h"

#include <chrono>

namespace hook_testing {

Responder::Responder(tandrel::FileIPC ipc, Decision decide)
    : m_ipc(std::move(ipc))
    , m_decide(std::move(decide))
    , m_thread([this] {
        while (!m_stopping) {
            answerNewRequests();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }) {}

Responder::~Responder() {
    m_stopping = true;
    m_thread.join();
}

std::vector<tandrel::ToolApprovalRequest> Responder::requests() const {
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

void Responder::answerNewRequests() {
    for (const auto& request : m_ipc.readPendingRequests()) {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_answered.insert(request.id).second)
                continue;
            m_requests.push_back(request);
        }
        if (const auto response = m_decide(request))
            m_ipc.writeResponse(*response);
    }
}

Responder::Decision approveAs(const std::string& responder) {
    return [responder](const tandrel::ToolApprovalRequest& request) {
        return tandrel::ApprovalResponse(request.id, true, std::nullopt, responder);
    };
}

Responder::Decision denyAs(const std::string& responder, std::optional<std::string> reason) {
    return [responder, reason](const tandrel::ToolApprovalRequest& request) {
        return tandrel::ApprovalResponse(request.id, false, reason, responder);
    };
}

Responder::Decision leaveUnanswered() {
    return [](const tandrel::ToolApprovalRequest&) {
        return std::nullopt;
    };
}

} // namespace hook_testing
