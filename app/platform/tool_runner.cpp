#include "platform/tool_runner.h"

#include <QStringDecoder>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quillnest {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Once terminated, a tool gets this long to exit before it is killed.
constexpr auto terminationGrace = std::chrono::seconds(1);

class Pipe {
public:
    Pipe() {
        if (pipe2(m_fds.data(), O_CLOEXEC) != 0)
            m_fds = {-1, -1};
    }
    ~Pipe() {
        closeWriteEnd();
        if (m_fds[0] >= 0)
            close(m_fds[0]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool isOpen() const { return m_fds[0] >= 0; }
    int readEnd() const { return m_fds[0]; }
    int writeEnd() const { return m_fds[1]; }
    void closeWriteEnd() {
        if (m_fds[1] >= 0)
            close(m_fds[1]);
        m_fds[1] = -1;
    }

private:
    std::array<int, 2> m_fds{};
};

// The tool in a process group of its own, so that the watchdog also reaches
// the processes it starts.
pid_t spawnTool(const std::string& executablePath, const std::vector<std::string>& arguments, const Pipe& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output.writeEnd(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executablePath.c_str()));
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    if (posix_spawn(&pid, executablePath.c_str(), &actions, &attributes, argv.data(), environ) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The deadline of one tool run: at the first expiry the tool's group is
// terminated, one grace period later it is killed.
class Watchdog {
public:
    Watchdog(pid_t group, std::chrono::milliseconds timeout)
        : m_group(group)
        , m_deadline(SteadyClock::now() + timeout) {}

    int millisecondsLeft() const {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_deadline - SteadyClock::now());
        return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
    }

    // Returns false once the tool has been killed: then nothing is waited for.
    bool expire() {
        kill(-m_group, m_terminated ? SIGKILL : SIGTERM);
        if (m_terminated)
            return false;
        m_terminated = true;
        m_deadline = SteadyClock::now() + terminationGrace;
        return true;
    }

private:
    pid_t m_group;
    SteadyClock::time_point m_deadline;
    bool m_terminated = false;
};

// Waits until fd is readable; false when the watchdog gave up.
bool waitReadable(int fd, Watchdog& watchdog) {
    for (;;) {
        pollfd entry{fd, POLLIN, 0};
        const int ready = poll(&entry, 1, watchdog.millisecondsLeft());
        if (ready > 0)
            return true;
        if (ready == 0 && !watchdog.expire())
            return false;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

std::string readUntilEnd(int fd, Watchdog& watchdog) {
    std::string output;
    std::array<char, 16384> buffer{};
    while (waitReadable(fd, watchdog)) {
        const ssize_t count = read(fd, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        output.append(buffer.data(), static_cast<std::size_t>(count));
    }
    return output;
}

// A tool may close its output and go on running: the wait has the same
// watchdog. A pidfd becomes readable when the process exits.
void reap(pid_t pid, Watchdog& watchdog) {
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        if (!waitReadable(pidfd, watchdog))
            kill(pid, SIGKILL);
        close(pidfd);
    }
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

std::optional<std::string> validUtf8(std::string bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    [[maybe_unused]] const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (decoder.hasError())
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<std::string> runTool(const std::string& executablePath, const std::vector<std::string>& arguments,
                                   std::chrono::milliseconds watchdog) {
    Pipe output;
    if (!output.isOpen())
        return std::nullopt;
    const pid_t pid = spawnTool(executablePath, arguments, output);
    output.closeWriteEnd();
    if (pid < 0)
        return std::nullopt;
    Watchdog deadline(pid, watchdog);
    std::string bytes = readUntilEnd(output.readEnd(), deadline);
    reap(pid, deadline);
    return validUtf8(std::move(bytes));
}

} // namespace quillnest
