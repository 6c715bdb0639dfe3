#include "web/failed_attempt_limiter.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using quillnest::FailedAttemptLimiter;

class FailedAttemptLimiterTest : public testing::Test {
protected:
    void failTimes(const QString& address, int count) {
        for (int attempt = 0; attempt < count; ++attempt) {
            limiter.recordFailure(address);
        }
    }

    QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, QTimeZone::utc());
    FailedAttemptLimiter limiter{[this] {
        return now;
    }};
};

TEST_F(FailedAttemptLimiterTest, BlocksOnlyTheAddressThatFailedTooOftenWithinTheWindow) {
    failTimes(QStringLiteral("10.0.0.1"), FailedAttemptLimiter::maxFailures - 1);
    EXPECT_FALSE(limiter.isBlocked(QStringLiteral("10.0.0.1")));

    now = now.addSecs(FailedAttemptLimiter::windowSeconds - 1);
    limiter.recordFailure(QStringLiteral("10.0.0.1"));
    EXPECT_TRUE(limiter.isBlocked(QStringLiteral("10.0.0.1")));
    EXPECT_FALSE(limiter.isBlocked(QStringLiteral("10.0.0.2")));

    now = now.addSecs(1);
    EXPECT_FALSE(limiter.isBlocked(QStringLiteral("10.0.0.1"))) << "the window started with the first failure";
    limiter.recordFailure(QStringLiteral("10.0.0.1"));
    EXPECT_FALSE(limiter.isBlocked(QStringLiteral("10.0.0.1"))) << "a new window counts from one";
}

TEST_F(FailedAttemptLimiterTest, AFloodOfAddressesDoesNotGrowTheTableAndMakesRoomOnceExpired) {
    for (std::size_t index = 0; index < FailedAttemptLimiter::maxTrackedAddresses; ++index) {
        limiter.recordFailure(QStringLiteral("flood-%1").arg(index));
    }
    failTimes(QStringLiteral("late"), FailedAttemptLimiter::maxFailures);
    EXPECT_FALSE(limiter.isBlocked(QStringLiteral("late"))) << "no room, not counted";
    failTimes(QStringLiteral("flood-0"), FailedAttemptLimiter::maxFailures);
    EXPECT_TRUE(limiter.isBlocked(QStringLiteral("flood-0"))) << "addresses already held are still counted";

    now = now.addSecs(FailedAttemptLimiter::windowSeconds);
    failTimes(QStringLiteral("late"), FailedAttemptLimiter::maxFailures);
    EXPECT_TRUE(limiter.isBlocked(QStringLiteral("late")));
}

} // namespace
