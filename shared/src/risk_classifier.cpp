#include "tandrel/risk_classifier.h"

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

bool isSensitivePath(const ToolInput& toolInput) {
    const auto path = stringEntry(toolInput, "file_path");
    return path && containsAnyLowered(toLower(*path), sensitivePathMarkers);
}

// The part after the last "&&", without surrounding spaces and tabs.
std::string_view lastSegment(std::string_view command) {
    // Split left to right, as "a &&& b" splits into "a " and "& b".
    for (auto separator = command.find("&&"); separator != std::string_view::npos; separator = command.find("&&"))
        command.remove_prefix(separator + 2);
    const auto first = command.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = command.find_last_not_of(" \t");
    return command.substr(first, last - first + 1);
}

bool isReadOnly(std::string_view segment) {
    return std::any_of(readOnlyBashPrefixes.begin(), readOnlyBashPrefixes.end(),
                       [&](std::string_view prefix) { return segment.starts_with(prefix); });
}

} // namespace

RiskLevel RiskClassifier::classify(std::string_view toolName, const ToolInput& toolInput) const {
    if (toolName == "Read" || toolName == "Glob" || toolName == "Grep")
        return RiskLevel::low;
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
    if (containsAnyLowered(lowered, highBashPatterns))
        return RiskLevel::high;
    return isReadOnly(lastSegment(lowered)) ? RiskLevel::low : RiskLevel::medium;
}

} // namespace tandrel
