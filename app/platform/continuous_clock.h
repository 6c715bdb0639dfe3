#pragma once

#include <chrono>
#include <functional>

namespace quillnest {

// Time since an arbitrary start that keeps running while the machine is
// suspended, unlike the monotonic clock that QTimer and steady_clock count.
using ContinuousClock = std::function<std::chrono::nanoseconds()>;

// This system's continuous clock.
std::chrono::nanoseconds continuousClockNow();

} // namespace quillnest
