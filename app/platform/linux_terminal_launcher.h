#pragma once

#include "platform/terminal_launcher.h"
#include "platform/tmux_pane_reveal.h"
#include "platform/x11_window_reveal.h"

namespace quillnest {

// Linux: "Terminal" is the desktop's terminal ($TERMINAL, else
// x-terminal-emulator), started as "<terminal> -e <script>"; without one,
// xdg-open hands the script to the default handler. iTerm2 does not exist
// here. Revealing looks in tmux first, then for the X11 window of the
// terminal emulator.
class LinuxTerminalLauncher final : public TerminalLauncher {
public:
    explicit LinuxTerminalLauncher(TmuxPaneReveal tmux = TmuxPaneReveal(), X11WindowReveal x11 = X11WindowReveal())
        : m_tmux(std::move(tmux))
        , m_x11(std::move(x11)) {}

    std::optional<std::filesystem::path> terminalApplication() const override;
    std::optional<std::filesystem::path> iTermApplication() const override { return std::nullopt; }
    void openScript(const std::filesystem::path& script,
                    const std::optional<std::filesystem::path>& application) const override;
    bool revealTerminalTab(const std::string& tty) const override;

private:
    TmuxPaneReveal m_tmux;
    X11WindowReveal m_x11;
};

} // namespace quillnest
