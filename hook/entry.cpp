#include "process_output.h"
#include "tandrel_hook.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <unistd.h>

namespace TandrelHook {
namespace {

using Handler = void (*)(const tandrel::HookInput&, const tandrel::TandrelConfig&, const tandrel::FileIPC&);

struct Route {
    std::string_view eventName;
    Handler handler;
};

// Matched on the exact raw text: another letter case is an event we do not handle.
constexpr Route routes[] = {
    {"PreToolUse", handlePreToolUse},
    {"PermissionRequest", handlePermissionRequest},
    {"Stop", handleStop},
    {"Elicitation", handleElicitation},
};

std::string readStandardInput() {
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const auto got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "cannot read standard input");
        }
        if (got == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

void report(const tandrel::FileIPC& ipc, std::string_view description) {
    ipc.logAudit(std::string("HOOK ERROR: ").append(description));
    writeStandardError(std::string("tandrel-hook error: ").append(description).append("\n"));
}

} // namespace

int main() noexcept {
    const tandrel::FileIPC ipc;
    try {
        run(ipc);
        return 0;
    } catch (const std::exception& error) {
        report(ipc, error.what());
    } catch (...) {
        report(ipc, "unknown error");
    }
    return 1;
}

void run(const tandrel::FileIPC& ipc) {
    ipc.ensureDirectories();
    const auto bytes = readStandardInput();
    if (bytes.empty()) {
        writeStandardError("No input received on stdin\n");
        finish(1);
    }
    const auto input = tandrel::HookInput::decode(bytes);
    const auto config = tandrel::TandrelConfig::load(ipc.configFile());
    if (!config.isHookEnabled(input.sessionId))
        finish(0);
    for (const auto& route : routes) {
        if (route.eventName == input.hookEventName)
            route.handler(input, config, ipc);
    }
}

} // namespace TandrelHook
