#include "process_output.h"
#include "tandrel/atomic_file.h"
#include "tandrel/unicode_text.h"
#include "tandrel_hook.h"

#include <algorithm>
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

// Descriptions may quote the input, which can be large and hold any bytes.
void report(const tandrel::FileIPC& ipc, std::string_view description, std::string_view outcome = "") {
    const auto line = tandrel::errorLine(description);
    ipc.logAudit("HOOK ERROR: " + line);
    writeStandardError("tandrel-hook error: " + line + std::string(outcome) + "\n");
}

// The event's name read from the raw bytes, for input that does not decode:
// the fault may lie anywhere, even before the name.
bool namesPreToolUse(std::string_view bytes) {
    constexpr std::string_view key = "\"hook_event_name\"";
    constexpr std::string_view whiteSpace = " \t\r\n";
    for (auto found = bytes.find(key); found != std::string_view::npos; found = bytes.find(key, found + 1)) {
        auto rest = bytes.substr(found + key.size());
        rest.remove_prefix(std::min(rest.find_first_not_of(whiteSpace), rest.size()));
        if (!rest.starts_with(':'))
            continue;
        rest.remove_prefix(1);
        rest.remove_prefix(std::min(rest.find_first_not_of(whiteSpace), rest.size()));
        if (rest.starts_with("\"PreToolUse\""))
            return true;
    }
    return false;
}

// A tool call that cannot be read is blocked: exit status 1 would leave it to
// the agent's own rules, which in some permission modes run it.
tandrel::HookInput decodeInput(std::string_view bytes, const tandrel::FileIPC& ipc) {
    try {
        return tandrel::HookInput::decode(bytes);
    } catch (const std::exception& error) {
        if (!namesPreToolUse(bytes))
            throw;
        report(ipc, error.what(), " — blocked");
        finish(2);
    }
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
    const auto input = decodeInput(bytes, ipc);
    const auto config = tandrel::TandrelConfig::load(ipc.configFile());
    if (!config.isHookEnabled(input.sessionId))
        finish(0);
    for (const auto& route : routes) {
        if (route.eventName == input.hookEventName)
            route.handler(input, config, ipc);
    }
}

} // namespace TandrelHook
