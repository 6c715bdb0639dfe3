#pragma once

#include "platform/terminal_launcher.h"
#include "sessions/terminal_preference.h"

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quillnest {

// Continues a session in a terminal and brings a running session's terminal
// to the front. Resume scripts are written to one directory (replacing an
// earlier script of the same name and session) and never deleted.
class TerminalResume {
public:
    TerminalResume(std::shared_ptr<const TerminalLauncher> launcher, std::filesystem::path resumeDirectory);

    // iTerm2 when installed, else the desktop's terminal, for automatic and
    // iterm; the desktop's terminal for terminal; absent when there is none.
    std::optional<std::filesystem::path> terminalAppURL(TerminalPreference preference) const;
    bool isITermInstalled() const { return m_launcher->iTermApplication().has_value(); }

    // Writes the script (0755, atomically) and opens it in the preferred
    // terminal. Returns why the script could not be written, or nothing.
    std::optional<std::string> resumeInTerminal(const std::string& sessionId,
                                                const std::optional<std::string>& workingDirectory,
                                                const std::optional<std::string>& name) const;

    // Blocks until the terminal is found or not; use the form below on the
    // main thread.
    bool revealTerminalTab(const std::string& tty) const;
    // Runs off the calling thread and hands the result to completion on
    // context's thread; nothing arrives once context is gone.
    void revealTerminalTab(const std::string& tty, QObject* context, std::function<void(bool)> completion) const;

private:
    std::shared_ptr<const TerminalLauncher> m_launcher;
    std::filesystem::path m_resumeDirectory;
};

} // namespace quillnest
