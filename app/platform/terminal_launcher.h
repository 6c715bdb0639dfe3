#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quillnest {

// The desktop's terminal applications: where a resume script opens and how
// the terminal of a running session comes to the front.
class TerminalLauncher {
public:
    virtual ~TerminalLauncher() = default;

    // The terminal program ("Terminal") and iTerm2; absent when not installed.
    virtual std::optional<std::filesystem::path> terminalApplication() const = 0;
    virtual std::optional<std::filesystem::path> iTermApplication() const = 0;
    // Opens the script in the given terminal, or with the desktop's default
    // handler when there is none. Not awaited.
    virtual void openScript(const std::filesystem::path& script,
                            const std::optional<std::filesystem::path>& application) const = 0;
    // Brings the terminal (tab, pane or window) working on the terminal device
    // tty to the front; false when none is found. Blocks for at most a few
    // watchdog periods.
    virtual bool revealTerminalTab(const std::string& tty) const = 0;
};

// The launcher of this platform.
std::shared_ptr<const TerminalLauncher> defaultTerminalLauncher();

} // namespace quillnest
