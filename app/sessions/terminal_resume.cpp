#include "sessions/terminal_resume.h"

#include "sessions/resume_script.h"
#include "tandrel/atomic_file.h"

#include <QtConcurrent/QtConcurrentRun>

namespace quillnest {
namespace {

constexpr auto scriptPermissions = std::filesystem::perms(0755);

} // namespace

TerminalResume::TerminalResume(std::shared_ptr<const TerminalLauncher> launcher, std::filesystem::path resumeDirectory)
    : m_launcher(std::move(launcher))
    , m_resumeDirectory(std::move(resumeDirectory)) {}

std::optional<std::filesystem::path> TerminalResume::terminalAppURL(TerminalPreference preference) const {
    if (preference != TerminalPreference::terminal) {
        if (auto iTerm = m_launcher->iTermApplication())
            return iTerm;
    }
    return m_launcher->terminalApplication();
}

std::optional<std::string> TerminalResume::resumeInTerminal(const std::string& sessionId,
                                                            const std::optional<std::string>& workingDirectory,
                                                            const std::optional<std::string>& name) const {
    const auto script = ResumeScript::make(sessionId, workingDirectory, name);
    const auto file = m_resumeDirectory / script.fileName;
    try {
        std::error_code ignored;
        std::filesystem::create_directories(m_resumeDirectory, ignored);
        tandrel::writeFileAtomically(file, script.text);
        std::filesystem::permissions(file, scriptPermissions);
    } catch (const std::exception& error) {
        return error.what();
    }
    m_launcher->openScript(file, terminalAppURL(currentTerminalPreference()));
    return std::nullopt;
}

bool TerminalResume::revealTerminalTab(const std::string& tty) const {
    return m_launcher->revealTerminalTab(tty);
}

void TerminalResume::revealTerminalTab(const std::string& tty, QObject* context,
                                       std::function<void(bool)> completion) const {
    QtConcurrent::run([launcher = m_launcher, tty] {
        return launcher->revealTerminalTab(tty);
    }).then(context, std::move(completion));
}

} // namespace quillnest
