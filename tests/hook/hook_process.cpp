#include "hook_process.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace hook_testing {
namespace {

struct Pipe {
    int read = -1;
    int write = -1;
};

// Close-on-exec, so that hooks started side by side never hold each
// other's pipes open.
Pipe makePipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
    return {fds[0], fds[1]};
}

std::vector<std::string> environmentWithHome(const std::filesystem::path& home) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, "HOME=", 5) != 0)
            variables.emplace_back(*entry);
    }
    variables.push_back("HOME=" + home.string());
    return variables;
}

void writeAll(int fd, const std::string& bytes) {
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        const auto written = ::write(fd, bytes.data() + offset, bytes.size() - offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return; // the hook stopped reading, for example after a failed start
        offset += static_cast<std::size_t>(written);
    }
}

// Reads both descriptors to their end, whichever the hook fills first.
void drain(int out, int err, std::string& standardOutput, std::string& standardError) {
    std::array<pollfd, 2> fds{{{out, POLLIN, 0}, {err, POLLIN, 0}}};
    std::array<std::string*, 2> targets{&standardOutput, &standardError};
    int open = 2;
    while (open > 0) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "poll");
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const auto got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                targets[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

} // namespace

HookProcess::HookProcess(const std::string& input, const std::filesystem::path& home) {
    ::signal(SIGPIPE, SIG_IGN);
    const Pipe in = makePipe();
    const Pipe out = makePipe();
    const Pipe err = makePipe();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);

    // The hook starts as the agent starts it: default dispositions, nothing blocked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGPIPE, SIGTERM, SIGINT, SIGHUP})
        sigaddset(&defaults, signal);
    sigset_t empty;
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &empty);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    auto variables = environmentWithHome(home);
    std::vector<char*> environment;
    for (auto& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    char* arguments[] = {const_cast<char*>(TANDREL_HOOK_PATH), nullptr};

    const int error = posix_spawn(&m_pid, TANDREL_HOOK_PATH, &actions, &attributes, arguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    for (const int fd : {in.read, out.write, err.write})
        ::close(fd);
    if (error != 0) {
        for (const int fd : {in.write, out.read, err.read})
            ::close(fd);
        throw std::system_error(error, std::generic_category(), "posix_spawn");
    }
    m_stdout = out.read;
    m_stderr = err.read;
    writeAll(in.write, input);
    ::close(in.write);
}

HookProcess::~HookProcess() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    for (const int fd : {m_stdout, m_stderr}) {
        if (fd >= 0)
            ::close(fd);
    }
}

void HookProcess::sendSignal(int signal) const {
    ::kill(m_pid, signal);
}

HookResult HookProcess::wait() {
    HookResult result;
    drain(m_stdout, m_stderr, result.standardOutput, result.standardError);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "waitpid");
    }
    m_pid = -1;
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.terminatingSignal = WTERMSIG(status);
    return result;
}

HookResult runHook(const std::string& input, const std::filesystem::path& home) {
    HookProcess process(input, home);
    return process.wait();
}

} // namespace hook_testing
