#include "interrupt_cleanup.h"
#include "process_output.h"
#include "tandrel_hook.h"

#include <cerrno>
#include <chrono>
#include <ctime>

namespace TandrelHook {
namespace {

// The longest pause between two looks. Longer configured intervals are cut
// to it, so that the pause in microseconds fits an unsigned 32-bit count.
constexpr std::uint32_t longestPollIntervalMs = 4294967;

void pause(std::uint32_t milliseconds) {
    const auto capped = std::min(milliseconds, longestPollIntervalMs);
    timespec remaining{static_cast<time_t>(capped / 1000), static_cast<long>(capped % 1000) * 1'000'000L};
    while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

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

std::optional<tandrel::ApprovalResponse> pollForResponse(const tandrel::Uuid& id, const tandrel::TandrelConfig& config,
                                                         const tandrel::FileIPC& ipc) {
    const Deadline deadline(config.approvalTimeoutSeconds);
    while (deadline.isAhead()) {
        if (auto response = ipc.readResponse(id))
            return response;
        pause(config.pollIntervalMs);
    }
    return std::nullopt;
}

template <typename Remove>
void ignoringErrors(Remove remove) {
    try {
        remove();
    } catch (...) {
    }
}

} // namespace

tandrel::ApprovalResponse waitForApproval(const tandrel::ToolApprovalRequest& request,
                                          const tandrel::TandrelConfig& config, const tandrel::FileIPC& ipc) {
    const auto& id = request.id;
    std::optional<tandrel::ApprovalResponse> response;
    {
        InterruptCleanup cleanup(ipc.pendingFile(id));
        ipc.writePendingRequest(request);
        cleanup.arm();
        response = pollForResponse(id, config, ipc);
        ignoringErrors([&] { ipc.removePendingRequest(id); });
    }
    if (response) {
        ignoringErrors([&] { ipc.removeResponse(id); });
        return *response;
    }
    ipc.logAudit("EXPIRED: " + id.toString() + " — " + request.toolName);
    writeStandardError("Approval timed out — blocked\n");
    finish(2);
}

} // namespace TandrelHook
