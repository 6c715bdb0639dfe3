#include "process_output.h"
#include "tandrel/atomic_file.h"
#include "tandrel_hook.h"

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
    try {
        return tandrel::readToEnd(STDIN_FILENO);
    } catch (const std::system_error& error) {
        throw std::system_error(error.code(), "cannot read standard input");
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
