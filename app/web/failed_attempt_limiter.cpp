#include "web/failed_attempt_limiter.h"

namespace quillnest {

FailedAttemptLimiter::FailedAttemptLimiter(Clock clock)
    : m_clock(std::move(clock)) {}

bool FailedAttemptLimiter::isBlocked(const QString& address) {
    const std::lock_guard guard(m_lock);
    const auto found = m_attempts.find(address);
    return found != m_attempts.end() && !expired(found->second, m_clock()) && found->second.failures >= maxFailures;
}

void FailedAttemptLimiter::recordFailure(const QString& address) {
    const std::lock_guard guard(m_lock);
    const QDateTime now = m_clock();
    if (m_attempts.size() >= maxTrackedAddresses && !m_attempts.contains(address)) {
        dropExpired(now);
        if (m_attempts.size() >= maxTrackedAddresses) {
            return;
        }
    }
    Attempts& attempts = m_attempts[address];
    if (attempts.failures == 0 || expired(attempts, now)) {
        attempts = {0, now};
    }
    ++attempts.failures;
}

bool FailedAttemptLimiter::expired(const Attempts& attempts, const QDateTime& now) const {
    return attempts.windowStart.secsTo(now) >= windowSeconds;
}

void FailedAttemptLimiter::dropExpired(const QDateTime& now) {
    std::erase_if(m_attempts, [this, &now](const auto& entry) { return expired(entry.second, now); });
}

} // namespace quillnest
