#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillnest {

// Finds the tmux pane on a terminal device and selects its session, window
// and pane, on the user's tmux server or the one the arguments name.
class TmuxPaneReveal {
public:
    explicit TmuxPaneReveal(std::vector<std::string> serverArguments = {}, std::string executable = "/usr/bin/tmux")
        : m_serverArguments(std::move(serverArguments))
        , m_executable(std::move(executable)) {}

    // False when no server runs or no pane is on tty.
    bool reveal(const std::string& tty) const;

    // The id ("%N") of the pane on tty, among every pane of the server.
    std::optional<std::string> paneOn(const std::string& tty) const;

private:
    std::optional<std::string> run(std::vector<std::string> arguments) const;

    std::vector<std::string> m_serverArguments;
    std::string m_executable;
};

} // namespace quillnest
