#include "platform/linux_terminal_launcher.h"
#include "platform/tool_runner.h"
#include "sessions/resume_script.h"
#include "sessions/terminal_resume.h"
#include "temporary_home.h"

#include <QSettings>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillnest {
namespace {

using testing_support::readTextFile;
using testing_support::writeTextFile;

const std::string id = "0F3C2A19-7B4E-4C1D-9A8B-123456789ABC";

void writeExecutable(const std::filesystem::path& file, const std::string& text) {
    writeTextFile(file, text);
    std::filesystem::permissions(file, std::filesystem::perms(0755));
}

TEST(ResumeScript, IsTheZshScriptThatResumesTheSession) {
    const auto script = ResumeScript::make(id, "/home/x/it's", "it's");

    EXPECT_EQ(script.fileName, "resume-it-s-0F3C2A19.command");
    EXPECT_EQ(script.text, "#!/bin/zsh\n"
                           "export PATH=\"$HOME/.local/bin:/opt/homebrew/bin:/usr/local/bin:$PATH\"\n"
                           "cd '/home/x/it'\\''s' || { echo \"Verzeichnis fehlt: \"'/home/x/it'\\''s'; read -k 1; "
                           "exit 1 }\n"
                           "if command -v claude >/dev/null 2>&1; then\n"
                           "    claude --resume '0F3C2A19-7B4E-4C1D-9A8B-123456789ABC'\n"
                           "else\n"
                           "    echo \"claude CLI nicht gefunden — PATH prüfen\"\n"
                           "    read -k 1\n"
                           "fi");
}

struct ScriptName {
    const char* name;
    std::optional<std::string> displayName;
    std::string sessionId;
    std::string fileName;
};

class ResumeScriptName : public testing::TestWithParam<ScriptName> {};

TEST_P(ResumeScriptName, KeepsLettersAndDigitsOnly) {
    EXPECT_EQ(ResumeScript::make(GetParam().sessionId, std::nullopt, GetParam().displayName).fileName,
              GetParam().fileName);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ResumeScriptName,
    testing::Values(ScriptName{"DotsAndSpaces", "My Project.beta", id, "resume-My-Project-beta-0F3C2A19.command"},
                    ScriptName{"NoName", std::nullopt, id, "resume-session-0F3C2A19.command"},
                    ScriptName{"UnicodeLettersAndDigits", "Über²_e\u0301", id, "resume-Über²-e\u0301-0F3C2A19.command"},
                    ScriptName{"Emoji", "a😀b", id, "resume-a-b-0F3C2A19.command"},
                    // A session id is a UUID; anything else cannot leave the directory.
                    ScriptName{"PathInSessionId", "x", "../../etc/passwd", "resume-x-------et.command"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs resume scripts with zsh, with a fake claude on the PATH that records
// its directory and arguments.
class ResumeRun : public testing::Test {
protected:
    void SetUp() override {
        writeExecutable(home.path() / ".local/bin/claude",
                        "#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$@\" > \"$HOME/claude-call\"\n");
        std::filesystem::create_directories(launchDirectory);
    }

    // Output of the script, run from launchDirectory with no input.
    std::string run(const ResumeScript& script) const {
        const auto file = home.path() / script.fileName;
        writeExecutable(file, script.text);
        const std::string command = "cd '" + launchDirectory.string() + "' && exec " + file.string() + " </dev/null";
        return runTool("/bin/sh", {"-c", command}).value_or("<nicht gestartet>");
    }
    std::string claudeCall() const { return readTextFile(home.path() / "claude-call"); }

    testing_support::TemporaryHome home;
    const std::filesystem::path launchDirectory = home.path() / "start";
};

TEST_F(ResumeRun, ChangesToADirectoryWithAQuoteAndResumes) {
    const auto directory = home.path() / "it's \"mine\" $HOME";
    std::filesystem::create_directories(directory);

    EXPECT_EQ(run(ResumeScript::make(id, directory.string(), "x")), "");
    EXPECT_EQ(claudeCall(), directory.string() + "\n--resume\n" + id + "\n");
}

TEST_F(ResumeRun, AMissingDirectoryIsNamedExactlyAndNothingInItRuns) {
    const std::string directory = "/nonexistent/$(touch pwned)`touch pwned2`$HOME";

    EXPECT_EQ(run(ResumeScript::make(id, directory, "x")), "Verzeichnis fehlt: " + directory + "\n");
    EXPECT_FALSE(std::filesystem::exists(home.path() / "claude-call"));
    EXPECT_TRUE(std::filesystem::is_empty(launchDirectory));
}

TEST_F(ResumeRun, WithoutADirectoryResumesWhereTheTerminalStarts) {
    EXPECT_EQ(run(ResumeScript::make(id, std::nullopt, "x")), "");
    EXPECT_EQ(claudeCall(), launchDirectory.string() + "\n--resume\n" + id + "\n");
    EXPECT_EQ(ResumeScript::make(id, "", "x").text, ResumeScript::make(id, std::nullopt, "x").text);
}

TEST_F(ResumeRun, ASessionIdThatIsNoUuidIsPassedAsOneArgument) {
    const std::string odd = "x'; touch pwned; '";

    run(ResumeScript::make(odd, std::nullopt, "x"));
    EXPECT_EQ(claudeCall(), launchDirectory.string() + "\n--resume\n" + odd + "\n");
    EXPECT_TRUE(std::filesystem::is_empty(launchDirectory));
}

TEST_F(ResumeRun, WithoutClaudeSaysSo) {
    std::filesystem::remove(home.path() / ".local/bin/claude");
    const auto script = ResumeScript::make(id, std::nullopt, "x");
    const auto file = home.path() / script.fileName;
    writeExecutable(file, script.text);

    const auto output = runTool("/usr/bin/env", {"PATH=/nonexistent", "/bin/zsh", file.string()});
    EXPECT_EQ(output, "claude CLI nicht gefunden — PATH prüfen\n");
}

// Resume through TerminalResume with a fake terminal that records its arguments.
class Resume : public testing::Test {
protected:
    void SetUp() override {
        writeExecutable(terminal, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$HOME/terminal-call.tmp\"\n"
                                  "mv \"$HOME/terminal-call.tmp\" \"$HOME/terminal-call\"\n");
        qputenv("TERMINAL", QByteArray::fromStdString(terminal.string()));
    }
    void TearDown() override { qunsetenv("TERMINAL"); }

    std::string terminalCall() const {
        const auto file = home.path() / "terminal-call";
        for (int attempt = 0; attempt < 500 && !std::filesystem::exists(file); ++attempt)
            QTest::qWait(10);
        return readTextFile(file);
    }

    testing_support::TemporaryHome home;
    const std::filesystem::path terminal = home.path() / "bin/fake-terminal";
    const std::filesystem::path resumeDirectory = home.path() / ".claude-tandrel/resume";
    TerminalResume resume{std::make_shared<LinuxTerminalLauncher>(), resumeDirectory};
};

TEST_F(Resume, WritesOneExecutableScriptPerSessionAndOpensItInTheTerminal) {
    const auto file = resumeDirectory / "resume-My-Project-beta-0F3C2A19.command";

    EXPECT_EQ(resume.resumeInTerminal(id, "/tmp/a", "My Project.beta"), std::nullopt);
    EXPECT_EQ(terminalCall(), "-e\n" + file.string() + "\n");
    EXPECT_EQ(resume.resumeInTerminal(id, "/tmp/b", "My Project.beta"), std::nullopt);

    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(resumeDirectory), {}), 1);
    EXPECT_EQ(readTextFile(file), ResumeScript::make(id, "/tmp/b", "My Project.beta").text);
    EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0755));
}

TEST_F(Resume, EveryPreferenceOpensTheDesktopsTerminal) {
    EXPECT_FALSE(resume.isITermInstalled());
    for (const auto preference :
         {TerminalPreference::automatic, TerminalPreference::iterm, TerminalPreference::terminal})
        EXPECT_EQ(resume.terminalAppURL(preference), terminal);
}

TEST_F(Resume, AStoredPreferenceIsReadAndUnknownTextIsAutomatic) {
    QSettings().setValue(QStringLiteral("preferredTerminal"), QStringLiteral("terminal"));
    EXPECT_EQ(currentTerminalPreference(), TerminalPreference::terminal);
    QSettings().setValue(QStringLiteral("preferredTerminal"), QStringLiteral("Terminal"));
    EXPECT_EQ(currentTerminalPreference(), TerminalPreference::automatic);
    QSettings().remove(QStringLiteral("preferredTerminal"));
    EXPECT_EQ(currentTerminalPreference(), TerminalPreference::automatic);
}

TEST_F(Resume, ReportsAScriptThatCannotBeWritten) {
    writeTextFile(home.path() / "blocked", "kein Ordner");
    const TerminalResume blocked(std::make_shared<LinuxTerminalLauncher>(), home.path() / "blocked/resume");

    EXPECT_TRUE(blocked.resumeInTerminal(id, std::nullopt, std::nullopt).has_value());
}

// The asynchronous reveal against a private tmux server.
class RevealAsync : public testing::Test {
protected:
    void SetUp() override { tmux({"-f", "/dev/null", "new-session", "-d", "-s", "eins"}); }
    void TearDown() override { tmux({"kill-server"}); }

    std::string tmux(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"-L", socket});
        auto output = runTool("/usr/bin/tmux", arguments).value_or("");
        return output.substr(0, output.find('\n'));
    }

    // The result and the thread it arrived on.
    std::pair<std::optional<bool>, QThread*> reveal(const std::string& tty) const {
        std::pair<std::optional<bool>, QThread*> delivered{std::nullopt, nullptr};
        QObject context;
        resume.revealTerminalTab(tty, &context, [&](bool found) { delivered = {found, QThread::currentThread()}; });
        for (int attempt = 0; attempt < 1000 && !delivered.first; ++attempt)
            QTest::qWait(10);
        return delivered;
    }

    const std::string socket = "quillnest-async-" + std::to_string(getpid());
    const TerminalResume resume{std::make_shared<LinuxTerminalLauncher>(TmuxPaneReveal({"-L", socket})),
                                "/nonexistent"};
};

TEST_F(RevealAsync, DeliversTheResultOnTheCallersThread) {
    const auto found = reveal(tmux({"display", "-p", "-t", "eins", "#{pane_tty}"}));
    EXPECT_EQ(found.first, true);
    EXPECT_EQ(found.second, QThread::currentThread());

    EXPECT_EQ(reveal("/dev/pts/999999").first, false);
}

} // namespace
} // namespace quillnest
