#include "agent_process.h"

#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testing_support {
namespace {

std::filesystem::path copyOfSleep(const std::filesystem::path& binDirectory, const std::string& name) {
    std::filesystem::create_directories(binDirectory);
    const auto program = binDirectory / name;
    std::filesystem::copy_file("/bin/sleep", program, std::filesystem::copy_options::skip_existing);
    return program;
}

// In the child: a session of its own, the terminal (if any) as its
// controlling terminal and standard streams, then the program.
// Only async-signal-safe calls: the test process has threads.
[[noreturn]] void runChild(const char* program, const char* name, const char* workingDirectory, const char* tty) {
    setsid();
    const int stream = open(tty ? tty : "/dev/null", O_RDWR);
    if (tty)
        ioctl(stream, TIOCSCTTY, 0);
    dup2(stream, STDIN_FILENO);
    dup2(stream, STDOUT_FILENO);
    dup2(stream, STDERR_FILENO);
    if (chdir(workingDirectory) != 0)
        _exit(127);
    execl(program, name, "600", static_cast<char*>(nullptr));
    _exit(127);
}

} // namespace

AgentProcess::AgentProcess(const std::filesystem::path& binDirectory, const std::string& name,
                           const std::filesystem::path& workingDirectory, Terminal terminal) {
    const auto program = std::filesystem::canonical(copyOfSleep(binDirectory, name));
    const auto directory = std::filesystem::canonical(workingDirectory);
    if (terminal == Terminal::pseudoTerminal) {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            throw std::runtime_error("no pseudo-terminal");
        m_tty = ptsname(m_master);
    }
    m_pid = fork();
    if (m_pid == 0)
        runChild(program.c_str(), name.c_str(), directory.c_str(), m_tty ? m_tty->c_str() : nullptr);
    if (m_pid < 0)
        throw std::runtime_error("cannot start " + name);
    waitUntilRunning(program, directory);
}

AgentProcess::~AgentProcess() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_master >= 0)
        close(m_master);
}

// The child has run exec once /proc shows the program in its directory.
void AgentProcess::waitUntilRunning(const std::filesystem::path& program,
                                    const std::filesystem::path& workingDirectory) const {
    const auto proc = std::filesystem::path("/proc") / std::to_string(m_pid);
    for (int attempt = 0; attempt < 5000; ++attempt) {
        std::error_code error;
        if (std::filesystem::read_symlink(proc / "exe", error) == program &&
            std::filesystem::read_symlink(proc / "cwd", error) == workingDirectory)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    throw std::runtime_error("the agent process did not start");
}

} // namespace testing_support
