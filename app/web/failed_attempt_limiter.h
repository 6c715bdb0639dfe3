#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <map>
#include <mutex>

namespace quillnest {

// Counts failed sign-ins per client address: an address with too many
// failures within the window is refused until its window has passed, so a
// token cannot be guessed by trying. Safe to use from several threads.
class FailedAttemptLimiter {
public:
    using Clock = std::function<QDateTime()>;

    static constexpr int maxFailures = 10;
    static constexpr qint64 windowSeconds = 60;
    // The table holds at most this many addresses, so a flood of addresses
    // cannot grow it without end; what it cannot hold it does not count (a
    // 256-bit token is not guessed either way).
    static constexpr std::size_t maxTrackedAddresses = 10000;

    explicit FailedAttemptLimiter(Clock clock);

    bool isBlocked(const QString& address);
    void recordFailure(const QString& address);

private:
    struct Attempts {
        int failures = 0;
        QDateTime windowStart;
    };

    bool expired(const Attempts& attempts, const QDateTime& now) const;
    void dropExpired(const QDateTime& now);

    Clock m_clock;
    std::mutex m_lock;
    std::map<QString, Attempts> m_attempts;
};

} // namespace quillnest
