#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

namespace testing_support {

// A harmless program (sleep) copied under an agent's name and running in a
// directory: on a fresh pseudo-terminal of its own, or without any terminal.
// Killed when the object goes.
class AgentProcess {
public:
    enum class Terminal { pseudoTerminal, none };

    AgentProcess(const std::filesystem::path& binDirectory, const std::string& name,
                 const std::filesystem::path& workingDirectory, Terminal terminal);
    ~AgentProcess();
    AgentProcess(const AgentProcess&) = delete;
    AgentProcess& operator=(const AgentProcess&) = delete;

    pid_t pid() const { return m_pid; }
    // "/dev/pts/N" of its terminal; absent without one.
    const std::optional<std::string>& tty() const { return m_tty; }

private:
    void waitUntilRunning(const std::filesystem::path& program, const std::filesystem::path& workingDirectory) const;

    pid_t m_pid = -1;
    int m_master = -1;
    std::optional<std::string> m_tty;
};

} // namespace testing_support
