#pragma once

#include <filesystem>
#include <string>

namespace TandrelHook {

// Removes a pending file when SIGTERM, SIGINT or SIGHUP ends the hook while
// it waits: the agent gave up on it, or the user interrupted it, and nobody
// should be asked any more. The process then ends by that signal as usual.
//
// Construction blocks the three signals, so that one arriving while the file
// is being written waits until arm() installs the handlers.
class InterruptCleanup {
public:
    explicit InterruptCleanup(const std::filesystem::path& pendingFile);
    ~InterruptCleanup();
    InterruptCleanup(const InterruptCleanup&) = delete;
    InterruptCleanup& operator=(const InterruptCleanup&) = delete;

    // Call once the pending file exists.
    void arm();

private:
    std::string m_path;
    bool m_armed = false;
};

} // namespace TandrelHook
