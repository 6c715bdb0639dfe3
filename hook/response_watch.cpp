#include "response_watch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <unistd.h>

namespace TandrelHook {
namespace {

using Clock = std::chrono::steady_clock;

// The longest pause; longer configured intervals are cut to it, so that the
// pause in microseconds fits an unsigned 32-bit count.
constexpr std::uint32_t longestPauseMs = 4294967;

timespec timeUntil(Clock::time_point end) {
    const auto remaining = std::max(end - Clock::now(), Clock::duration::zero());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(remaining);
    return {static_cast<time_t>(seconds.count()),
            static_cast<long>(std::chrono::nanoseconds(remaining - seconds).count())};
}

void sleepUntil(Clock::time_point end) {
    timespec pause = timeUntil(end);
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

// The signal of the notification, and SIGIO, which the kernel sends instead
// when its queue of signals is full. Both would end the process unless blocked.
sigset_t wakeSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGRTMIN + 3);
    sigaddset(&signals, SIGIO);
    return signals;
}

} // namespace

ResponseWatch::ResponseWatch(const std::filesystem::path& responsesDirectory, DirectoryNotifyCalls calls)
    : m_signals(wakeSignals()) {
    sigprocmask(SIG_BLOCK, &m_signals, nullptr);
    m_directory = calls.openDirectory(responsesDirectory.c_str());
    if (m_directory >= 0 && calls.notify(m_directory, SIGRTMIN + 3) != 0)
        close();
}

ResponseWatch::~ResponseWatch() {
    close();
    // No signal comes after the close; take the ones still queued before unblocking.
    const timespec now{0, 0};
    while (sigtimedwait(&m_signals, nullptr, &now) > 0) {
    }
    sigprocmask(SIG_UNBLOCK, &m_signals, nullptr);
}

void ResponseWatch::waitAtMost(std::uint32_t milliseconds) {
    const auto end = Clock::now() + std::chrono::milliseconds(std::min(milliseconds, longestPauseMs));
    while (isActive()) {
        const timespec remaining = timeUntil(end);
        if (sigtimedwait(&m_signals, nullptr, &remaining) > 0 || errno == EAGAIN)
            return;
        if (errno != EINTR)
            close();
    }
    sleepUntil(end);
}

void ResponseWatch::close() {
    if (m_directory >= 0)
        ::close(m_directory);
    m_directory = -1;
}

} // namespace TandrelHook
