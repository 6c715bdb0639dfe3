#include "platform/continuous_clock.h"

#include <time.h>

namespace quillnest {

std::chrono::nanoseconds continuousClockNow() {
    // CLOCK_BOOTTIME is CLOCK_MONOTONIC plus the time spent in suspend.
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace quillnest
