#include "platform/x11_window_reveal.h"

#include "platform/proc_process.h"
#include "platform/terminal_device.h"
#include "platform/tool_runner.h"

#include <cstdlib>
#include <set>

namespace quillnest {

std::optional<pid_t> X11WindowReveal::processOn(const std::string& tty) {
    for (const pid_t pid : ProcProcess::all()) {
        const auto status = ProcProcess(pid).status();
        if (status && status->terminalDevice != 0 && terminalDevicePath(status->terminalDevice) == tty)
            return pid;
    }
    return std::nullopt;
}

std::optional<std::string> X11WindowReveal::windowOf(pid_t pid) const {
    const auto output = runTool(m_xdotool, {"search", "--pid", std::to_string(pid)});
    if (!output || output->empty())
        return std::nullopt;
    return output->substr(0, output->find('\n'));
}

bool X11WindowReveal::reveal(const std::string& tty) const {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    auto pid = processOn(tty);
    std::set<pid_t> visited;
    while (pid && *pid > 1 && visited.insert(*pid).second) {
        if (const auto window = windowOf(*pid)) {
            runTool(m_xdotool, {"windowactivate", *window});
            return true;
        }
        const auto status = ProcProcess(*pid).status();
        pid = status ? std::optional<pid_t>(status->parent) : std::nullopt;
    }
    return false;
}

} // namespace quillnest
