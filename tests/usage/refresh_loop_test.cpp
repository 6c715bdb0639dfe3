#include "usage/refresh_loop.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using quillnest::RefreshLoop;

class RefreshLoopTest : public testing::Test {
protected:
    std::chrono::nanoseconds continuousNow = 1h;
    RefreshLoop loop{300s, 5s, [this] {
                         return continuousNow;
                     }};
    QSignalSpy due{&loop, &RefreshLoop::due};
};

TEST_F(RefreshLoopTest, AnnouncesThePeriodOnceItHasPassedOnTheContinuousClock) {
    loop.waitFromNow();
    continuousNow += 299s;
    loop.check();
    EXPECT_EQ(due.count(), 0);

    continuousNow += 1s;
    loop.check();
    EXPECT_EQ(due.count(), 1);
    EXPECT_FALSE(loop.isWaiting()) << "no further announcement until the next wait begins";

    continuousNow += 2h;
    loop.check();
    EXPECT_EQ(due.count(), 1);
}

TEST_F(RefreshLoopTest, EachWaitCountsAFullPeriodFromItsOwnStart) {
    loop.waitFromNow();
    continuousNow += 2h; // asleep through the period
    loop.check();
    ASSERT_EQ(due.count(), 1);

    continuousNow += 10s; // the refresh took a while
    loop.waitFromNow();
    continuousNow += 299s;
    loop.check();
    EXPECT_EQ(due.count(), 1);
    continuousNow += 1s;
    loop.check();
    EXPECT_EQ(due.count(), 2);
}

TEST_F(RefreshLoopTest, AnnouncesNothingBeforeItWaits) {
    continuousNow += 1h;
    loop.check();
    EXPECT_EQ(due.count(), 0);
}

} // namespace
