#include "platform/linux_terminal_launcher.h"

#include <QProcess>
#include <QStandardPaths>
#include <cstdlib>

namespace quillnest {
namespace {

std::optional<std::filesystem::path> executable(const QString& name) {
    if (name.isEmpty())
        return std::nullopt;
    const QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        return std::nullopt;
    return std::filesystem::path(found.toStdString());
}

QString qtPath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

} // namespace

std::optional<std::filesystem::path> LinuxTerminalLauncher::terminalApplication() const {
    if (auto preferred = executable(QString::fromLocal8Bit(qgetenv("TERMINAL"))))
        return preferred;
    return executable(QStringLiteral("x-terminal-emulator"));
}

void LinuxTerminalLauncher::openScript(const std::filesystem::path& script,
                                       const std::optional<std::filesystem::path>& application) const {
    if (application)
        QProcess::startDetached(qtPath(*application), {QStringLiteral("-e"), qtPath(script)});
    else
        QProcess::startDetached(QStringLiteral("xdg-open"), {qtPath(script)});
}

bool LinuxTerminalLauncher::revealTerminalTab(const std::string& tty) const {
    return m_tmux.reveal(tty) || m_x11.reveal(tty);
}

std::shared_ptr<const TerminalLauncher> defaultTerminalLauncher() {
    return std::make_shared<LinuxTerminalLauncher>();
}

} // namespace quillnest
