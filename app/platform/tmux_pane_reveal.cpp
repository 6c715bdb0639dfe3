#include "platform/tmux_pane_reveal.h"

#include "platform/tool_runner.h"

#include <sstream>

namespace quillnest {

std::optional<std::string> TmuxPaneReveal::run(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), m_serverArguments.begin(), m_serverArguments.end());
    return runTool(m_executable, arguments);
}

std::optional<std::string> TmuxPaneReveal::paneOn(const std::string& tty) const {
    std::istringstream lines(run({"list-panes", "-a", "-F", "#{pane_tty} #{pane_id}"}).value_or(""));
    std::string line;
    while (std::getline(lines, line)) {
        const auto space = line.rfind(' ');
        if (space != std::string::npos && line.substr(0, space) == tty)
            return line.substr(space + 1);
    }
    return std::nullopt;
}

// The client shows the pane's session when one is attached; without a client
// switch-client fails and the window and pane are still selected.
bool TmuxPaneReveal::reveal(const std::string& tty) const {
    const auto pane = paneOn(tty);
    if (!pane)
        return false;
    run({"switch-client", "-t", *pane});
    run({"select-window", "-t", *pane});
    run({"select-pane", "-t", *pane});
    return true;
}

} // namespace quillnest
