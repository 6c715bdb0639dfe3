// Runs under an X server of its own (xvfb-run): this test process plays the
// terminal emulator, with a window and a shell on a pseudo-terminal.
#include "agent_process.h"
#include "platform/x11_window_reveal.h"
#include "temporary_home.h"

#include <QGuiApplication>
#include <QWindow>
#include <gtest/gtest.h>

namespace quillnest {
namespace {

using testing_support::AgentProcess;

class TerminalEmulator : public testing::Test {
protected:
    AgentProcess startShell() {
        return {home.path() / "bin", "claude", home.path(), AgentProcess::Terminal::pseudoTerminal};
    }

    testing_support::TemporaryHome home;
};

TEST_F(TerminalEmulator, TheWindowOfTheShellsParentIsRaised) {
    QWindow window;
    window.setTitle(QStringLiteral("Terminal"));
    window.show();
    QCoreApplication::processEvents();
    const auto shell = startShell();

    EXPECT_TRUE(X11WindowReveal().reveal(*shell.tty()));
}

TEST_F(TerminalEmulator, ATerminalNoProcessUsesIsNotFound) {
    EXPECT_FALSE(X11WindowReveal().reveal("/dev/pts/999999"));
}

} // namespace
} // namespace quillnest

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
