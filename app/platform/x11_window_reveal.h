#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

namespace quillnest {

// Raises the X11 window of the terminal emulator that owns a terminal device:
// from a process on that terminal, up through its parents, to the first one
// that owns a window (its _NET_WM_PID), which is activated through
// _NET_ACTIVE_WINDOW. Uses xdotool; does nothing without an X display.
class X11WindowReveal {
public:
    explicit X11WindowReveal(std::string xdotool = "/usr/bin/xdotool")
        : m_xdotool(std::move(xdotool)) {}

    bool reveal(const std::string& tty) const;

    // The session leader on tty (the lowest process id when there are several).
    static std::optional<pid_t> processOn(const std::string& tty);

private:
    std::optional<std::string> windowOf(pid_t pid) const;

    std::string m_xdotool;
};

} // namespace quillnest
