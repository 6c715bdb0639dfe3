#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/inotify.h>

namespace TandrelHook {

// The system calls that set up a watch. Tests replace them to see the hook
// carry on when the system refuses one, as it does at inotify's per-user limits.
struct InotifyCalls {
    int (*init)(int flags) = ::inotify_init1;
    int (*addWatch)(int fd, const char* path, std::uint32_t mask) = ::inotify_add_watch;
};

// Wakes the waiting hook as soon as its response file is written or moved
// into the responses directory. It is set up before the request is published,
// so no answer can arrive unseen. Where the system gives no watch, waiting is
// a plain pause and only the caller's regular look finds the answer.
class ResponseWatch {
public:
    explicit ResponseWatch(const std::filesystem::path& responseFile, InotifyCalls calls = {});
    ~ResponseWatch();
    ResponseWatch(const ResponseWatch&) = delete;
    ResponseWatch& operator=(const ResponseWatch&) = delete;

    bool isActive() const { return m_fd >= 0; }

    // Returns as soon as the response file may have arrived, and after the
    // given time at the latest.
    void waitAtMost(std::uint32_t milliseconds);

private:
    // Reads what the watch reported; true when it may concern the response file.
    bool mayConcernResponse();
    bool concernsResponse(const char* events, std::size_t length);
    void close();

    std::string m_fileName;
    int m_fd = -1;
};

} // namespace TandrelHook
