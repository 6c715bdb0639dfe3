#include "agent_process.h"
#include "platform/linux_terminal_launcher.h"
#include "platform/tmux_pane_reveal.h"
#include "platform/tool_runner.h"
#include "platform/x11_window_reveal.h"
#include "temporary_home.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace quillnest {
namespace {

// A tmux server of its own, on a private socket, with two windows.
class PrivateTmux : public testing::Test {
protected:
    void SetUp() override {
        tmux({"-f", "/dev/null", "new-session", "-d", "-s", "eins", "-x", "80", "-y", "24"});
        tmux({"new-window", "-t", "eins"});
        tmux({"select-window", "-t", "eins:0"});
    }
    void TearDown() override { tmux({"kill-server"}); }

    std::string tmux(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"-L", socket});
        auto output = runTool("/usr/bin/tmux", arguments).value_or("");
        if (!output.empty() && output.back() == '\n')
            output.pop_back();
        return output;
    }
    std::string paneTty(const std::string& target) const {
        return tmux({"display", "-p", "-t", target, "#{pane_tty}"});
    }
    std::string activeWindow() const { return tmux({"display", "-p", "-t", "eins", "#{window_index}"}); }

    const std::string socket = "quillnest-reveal-" + std::to_string(getpid());
    TmuxPaneReveal reveal{{"-L", socket}};
};

TEST_F(PrivateTmux, SelectsTheWindowOfThePaneOnTheTerminal) {
    const auto tty = paneTty("eins:1");
    ASSERT_FALSE(tty.empty());

    EXPECT_TRUE(reveal.reveal(tty));
    EXPECT_EQ(activeWindow(), "1");
}

TEST_F(PrivateTmux, AClosedPaneIsNotFound) {
    const auto tty = paneTty("eins:1");
    tmux({"kill-window", "-t", "eins:1"});

    EXPECT_FALSE(reveal.reveal(tty));
    EXPECT_FALSE(reveal.reveal("/dev/pts/"));
}

TEST(TmuxWithoutServer, FindsNothing) {
    EXPECT_FALSE(TmuxPaneReveal({"-L", "quillnest-no-server-" + std::to_string(getpid())}).reveal("/dev/pts/0"));
}

TEST(X11Reveal, FindsTheSessionLeaderOnATerminal) {
    const testing_support::TemporaryHome home;
    const testing_support::AgentProcess shell(home.path() / "bin", "claude", home.path(),
                                              testing_support::AgentProcess::Terminal::pseudoTerminal);

    EXPECT_EQ(X11WindowReveal::processOn(*shell.tty()), shell.pid());
    EXPECT_EQ(X11WindowReveal::processOn("/dev/pts/999999"), std::nullopt);
}

TEST(X11Reveal, DoesNothingWithoutADisplay) {
    const char* display = std::getenv("DISPLAY");
    const std::optional<std::string> saved = display ? std::optional<std::string>(display) : std::nullopt;
    unsetenv("DISPLAY");
    EXPECT_FALSE(X11WindowReveal().reveal("/dev/pts/0"));
    if (saved)
        setenv("DISPLAY", saved->c_str(), 1);
}

} // namespace
} // namespace quillnest
