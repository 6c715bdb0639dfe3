#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quillnest {

// One process as /proc shows it. Each read gives nothing when the process has
// gone or belongs to another user; nothing here fails.
class ProcProcess {
public:
    explicit ProcProcess(pid_t pid)
        : m_pid(pid) {}

    // Every process id in /proc, ascending.
    static std::vector<pid_t> all();

    pid_t pid() const { return m_pid; }
    // The process name (at most 15 bytes, as the kernel keeps it).
    std::optional<std::string> name() const;
    std::optional<std::string> currentDirectory() const;

    struct Status {
        pid_t parent = 0;
        // The controlling terminal's device number; 0 when there is none.
        unsigned long terminalDevice = 0;
    };
    std::optional<Status> status() const;

private:
    std::string file(const char* name) const;

    pid_t m_pid;
};

} // namespace quillnest
