#pragma once

#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>

namespace TandrelHook {

// The calls that set up the watch. Tests replace them to see the hook carry
// on when the system refuses one (no descriptor left, a file system without
// directory notifications).
struct DirectoryNotifyCalls {
    int (*openDirectory)(const char* path) = [](const char* path) {
        return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    };
    // Asks for signal whenever an entry of the directory is created, renamed or written.
    int (*notify)(int directory, int signal) = [](int directory, int signal) {
        if (::fcntl(directory, F_SETSIG, signal) != 0)
            return -1;
        return ::fcntl(directory, F_NOTIFY, DN_CREATE | DN_RENAME | DN_MODIFY | DN_MULTISHOT);
    };
};

// Wakes the waiting hook as soon as something is written or moved into the
// responses directory, so that it looks for its answer at once. It is set up
// before the request is published, so no answer can arrive unseen. Where the
// system gives no watch, waiting is a plain pause and only the caller's
// regular look finds the answer.
//
// The kernel's directory notification (a queued signal, taken with
// sigtimedwait while blocked) rather than inotify: closing an inotify
// instance waits for the kernel to retire its watch, which added a median
// 13 ms to the exit of every answered hook on a busy machine.
class ResponseWatch {
public:
    explicit ResponseWatch(const std::filesystem::path& responsesDirectory, DirectoryNotifyCalls calls = {});
    ~ResponseWatch();
    ResponseWatch(const ResponseWatch&) = delete;
    ResponseWatch& operator=(const ResponseWatch&) = delete;

    bool isActive() const { return m_directory >= 0; }

    // Returns as soon as an answer may have arrived, and after the given time
    // at the latest.
    void waitAtMost(std::uint32_t milliseconds);

private:
    void close();

    sigset_t m_signals;
    int m_directory = -1;
};

} // namespace TandrelHook
