#include "response_watch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <unistd.h>

namespace TandrelHook {
namespace {

using Clock = std::chrono::steady_clock;

// The longest pause; longer configured intervals are cut to it, so that the
// pause in microseconds fits an unsigned 32-bit count.
constexpr std::uint32_t longestPauseMs = 4294967;

// The application writes a temporary file and renames it into place; a
// writer that writes the file in place closes it when done.
constexpr std::uint32_t arrivalEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR;

void sleepUntil(Clock::time_point end) {
    const auto remaining = std::max(end - Clock::now(), Clock::duration::zero());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(remaining);
    timespec pause{static_cast<time_t>(seconds.count()),
                   static_cast<long>(std::chrono::nanoseconds(remaining - seconds).count())};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

// Rounded up, so that a wait never ends before its time and spins.
int millisecondsUntil(Clock::time_point end) {
    const auto remaining = std::max(end - Clock::now(), Clock::duration::zero());
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(remaining).count());
}

} // namespace

ResponseWatch::ResponseWatch(const std::filesystem::path& responseFile, InotifyCalls calls)
    : m_fileName(responseFile.filename().string())
    , m_fd(calls.init(IN_NONBLOCK | IN_CLOEXEC)) {
    if (m_fd >= 0 && calls.addWatch(m_fd, responseFile.parent_path().c_str(), arrivalEvents) < 0)
        close();
}

ResponseWatch::~ResponseWatch() {
    close();
}

void ResponseWatch::waitAtMost(std::uint32_t milliseconds) {
    const auto end = Clock::now() + std::chrono::milliseconds(std::min(milliseconds, longestPauseMs));
    while (isActive()) {
        pollfd watch{m_fd, POLLIN, 0};
        const int ready = ::poll(&watch, 1, millisecondsUntil(end));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            close();
        else if (ready == 0 || mayConcernResponse())
            return;
    }
    sleepUntil(end);
}

bool ResponseWatch::mayConcernResponse() {
    alignas(inotify_event) char buffer[4096];
    bool concerned = false;
    while (isActive()) {
        const auto length = ::read(m_fd, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length < 0 && errno == EAGAIN)
            return concerned;
        if (length <= 0)
            close();
        else
            concerned = concernsResponse(buffer, static_cast<std::size_t>(length)) || concerned;
    }
    // The watch ended: look once more; from now on only the regular look remains.
    return true;
}

bool ResponseWatch::concernsResponse(const char* events, std::size_t length) {
    bool concerned = false;
    for (std::size_t offset = 0; offset < length;) {
        inotify_event event;
        std::memcpy(&event, events + offset, sizeof event);
        const char* name = events + offset + sizeof event;
        // An overflow may have dropped the arrival; IN_IGNORED ends the watch.
        concerned =
            concerned || (event.mask & (IN_Q_OVERFLOW | IN_IGNORED)) != 0 || (event.len > 0 && m_fileName == name);
        if (event.mask & IN_IGNORED)
            close();
        offset += sizeof event + event.len;
    }
    return concerned;
}

void ResponseWatch::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace TandrelHook
