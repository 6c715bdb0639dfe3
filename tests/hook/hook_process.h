#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace hook_testing {

struct HookResult {
    // The exit status, or -1 when a signal ended the process.
    int exitStatus = -1;
    int terminatingSignal = 0;
    std::string standardOutput;
    std::string standardError;
};

// The real tandrel-hook as a child process with the given HOME. The input is
// written to its standard input, which is then closed.
class HookProcess {
public:
    HookProcess(const std::string& input, const std::filesystem::path& home);
    ~HookProcess();
    HookProcess(const HookProcess&) = delete;
    HookProcess& operator=(const HookProcess&) = delete;

    void sendSignal(int signal) const;
    // Collects the output until the process ends and reaps it.
    HookResult wait();

private:
    pid_t m_pid = -1;
    int m_stdout = -1;
    int m_stderr = -1;
};

HookResult runHook(const std::string& input, const std::filesystem::path& home);

} // namespace hook_testing
