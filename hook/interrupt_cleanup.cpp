#include "interrupt_cleanup.h"

#include <signal.h>
#include <unistd.h>

namespace TandrelHook {
namespace {

constexpr int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Read by the handler; written only while the signals are blocked.
const char* pendingPath = nullptr;

extern "C" void removePendingAndEnd(int signal) {
    ::unlink(pendingPath);
    // The default action is back (SA_RESETHAND): the signal now ends the process.
    ::raise(signal);
}

sigset_t endingSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : endingSignals)
        sigaddset(&set, signal);
    return set;
}

void setMask(int how) {
    const auto set = endingSignalSet();
    sigprocmask(how, &set, nullptr);
}

void setDisposition(void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    action.sa_mask = endingSignalSet();
    for (const int signal : endingSignals)
        sigaction(signal, &action, nullptr);
}

} // namespace

InterruptCleanup::InterruptCleanup(const std::filesystem::path& pendingFile)
    : m_path(pendingFile.string()) {
    setMask(SIG_BLOCK);
}

InterruptCleanup::~InterruptCleanup() {
    setMask(SIG_BLOCK);
    if (m_armed) {
        setDisposition(SIG_DFL, 0);
        pendingPath = nullptr;
    }
    setMask(SIG_UNBLOCK);
}

void InterruptCleanup::arm() {
    pendingPath = m_path.c_str();
    setDisposition(removePendingAndEnd, SA_RESETHAND);
    m_armed = true;
    setMask(SIG_UNBLOCK);
}

} // namespace TandrelHook
