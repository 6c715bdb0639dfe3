#include "tandrel/risk_classifier.h"

#include "tandrel/protected_paths.h"
#include "tandrel/shell_command.h"
#include "tandrel/unicode_text.h"

#include <algorithm>
#include <array>

namespace tandrel {
namespace {

constexpr std::array<std::string_view, 10> sensitivePathMarkers = {
    ".env", "credentials", "secret", ".pem", ".key", "id_rsa", "id_ed25519", ".ssh/", "password", "token",
};

// Literal texts, not expressions: "curl.*| sh" matches only those characters.
constexpr std::array<std::string_view, 18> criticalBashPatterns = {
    "rm -rf",  "rm -r ",     "rmdir",         "git push --force", "git push -f", "git reset --hard",
    "sudo ",   "DROP TABLE", "DROP DATABASE", "DELETE FROM",      "mkfs",        "dd if=",
    "> /dev/", "chmod 777",  "curl.*| sh",    "curl.*| bash",     "npm publish", "cargo publish",
};

constexpr std::array<std::string_view, 14> highBashPatterns = {
    "git push",    "git checkout", "git reset",      "git rebase", "git branch -D", "git branch -d", "npm install",
    "pip install", "brew install", "brew uninstall", "docker ",    "kubectl ",      "mv ",           "cp -r",
};

constexpr std::array<std::string_view, 19> readOnlyBashPrefixes = {
    "ls",
    "cat ",
    "echo ",
    "pwd",
    "which ",
    "env",
    "printenv",
    "git status",
    "git log",
    "git diff",
    "git branch",
    "swift --version",
    "node --version",
    "python --version",
    "head ",
    "tail ",
    "wc ",
    "file ",
    "stat ",
};

template <std::size_t N>
bool containsAnyLowered(const std::string& loweredText, const std::array<std::string_view, N>& patterns) {
    return std::any_of(patterns.begin(), patterns.end(), [&](std::string_view pattern) {
        return loweredText.find(toLower(pattern)) != std::string::npos;
    });
}

bool isReadOnlyTool(std::string_view toolName) {
    return toolName == "Read" || toolName == "Glob" || toolName == "Grep";
}

bool isSensitivePath(const ToolInput& toolInput) {
    const auto path = stringEntry(toolInput, "file_path");
    return path && containsAnyLowered(toLower(*path), sensitivePathMarkers);
}

// A pipeline that feeds a download into a shell runs whatever the server sends.
constexpr std::array<std::string_view, 2> downloaders = {"curl", "wget"};
constexpr std::array<std::string_view, 5> shells = {"sh", "bash", "zsh", "dash", "ksh"};

template <std::size_t N>
bool isAnyOf(std::string_view word, const std::array<std::string_view, N>& words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// The program a simple command starts: the last path component of its first
// word, without the parentheses or braces of a group around it.
std::string_view programName(std::string_view simpleCommand) {
    auto word = simpleCommand.substr(0, simpleCommand.find_first_of(" \t"));
    word.remove_prefix(std::min(word.find_first_not_of("({"), word.size()));
    word = word.substr(0, word.find_last_not_of(")}") + 1);
    return word.substr(word.find_last_of('/') + 1);
}

bool downloadsIntoShell(const ShellCommand& line) {
    bool downloadUpstream = false;
    for (const auto& command : line.simpleCommands()) {
        if (!command.pipedFromPrevious)
            downloadUpstream = false;
        const auto program = programName(command.text);
        if (downloadUpstream && isAnyOf(program, shells))
            return true;
        downloadUpstream = downloadUpstream || isAnyOf(program, downloaders);
    }
    return false;
}

// "env" followed by anything runs the program it names; only a bare "env"
// just lists the environment.
bool runsAnotherProgram(std::string_view simpleCommand) {
    return beginsWithWords(simpleCommand, "env") && simpleCommand != "env";
}

bool isReadOnly(std::string_view simpleCommand) {
    if (beginsWithWords(simpleCommand, "cd"))
        return true;
    if (runsAnotherProgram(simpleCommand))
        return false;
    return std::any_of(readOnlyBashPrefixes.begin(), readOnlyBashPrefixes.end(),
                       [&](std::string_view prefix) { return beginsWithWords(simpleCommand, prefix); });
}

// Every simple command of a plain line only reads.
bool onlyReads(const ShellCommand& line) {
    const auto commands = line.plainSimpleCommands();
    return !commands.empty() && std::all_of(commands.begin(), commands.end(), isReadOnly);
}

} // namespace

RiskLevel RiskClassifier::classify(std::string_view toolName, const ToolInput& toolInput) const {
    if (isReadOnlyTool(toolName))
        return RiskLevel::low;
    if (mentionsProtectedPath(toolInput))
        return RiskLevel::critical;
    if (toolName == "Edit")
        return isSensitivePath(toolInput) ? RiskLevel::critical : RiskLevel::medium;
    if (toolName == "Write")
        return isSensitivePath(toolInput) ? RiskLevel::critical : RiskLevel::high;
    if (toolName == "Bash")
        return classifyBash(toolInput);
    return RiskLevel::medium;
}

RiskLevel RiskClassifier::classifyBash(const ToolInput& toolInput) const {
    const auto command = stringEntry(toolInput, "command");
    if (!command)
        return RiskLevel::high;
    const std::string lowered = toLower(*command);
    if (containsAnyLowered(lowered, criticalBashPatterns))
        return RiskLevel::critical;
    const auto line = ShellCommand::split(lowered);
    if (downloadsIntoShell(line))
        return RiskLevel::critical;
    if (containsAnyLowered(lowered, highBashPatterns))
        return RiskLevel::high;
    return onlyReads(line) ? RiskLevel::low : RiskLevel::medium;
}

bool RiskClassifier::touchesProtectedPath(std::string_view toolName, const ToolInput& toolInput) const {
    return !isReadOnlyTool(toolName) && mentionsProtectedPath(toolInput);
}

} // namespace tandrel
