#include "await_response.h"

#include <chrono>

namespace TandrelHook {
namespace {

// Measured on the monotonic clock, so a change of the wall clock neither
// cuts the wait short nor stretches it.
class Deadline {
public:
    explicit Deadline(double seconds)
        : m_seconds(seconds) {}
    bool isAhead() const {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - m_start;
        return elapsed.count() < m_seconds;
    }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    double m_seconds;
};

} // namespace

std::optional<tandrel::ApprovalResponse> awaitResponse(const tandrel::FileIPC& ipc, const tandrel::Uuid& id,
                                                       const tandrel::TandrelConfig& config, ResponseWatch& watch) {
    const Deadline deadline(config.approvalTimeoutSeconds);
    while (deadline.isAhead()) {
        if (auto response = ipc.readResponse(id))
            return response;
        watch.waitAtMost(config.pollIntervalMs);
    }
    return std::nullopt;
}

} // namespace TandrelHook
