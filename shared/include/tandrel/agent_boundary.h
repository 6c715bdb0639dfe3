#pragma once

// The coding agent's fixed names and places: everything the system relies on
// about Claude Code, gathered in one header.

#include <array>
#include <string_view>

namespace tandrel::agent {

// Directories and files, relative to the user's home directory.
inline constexpr std::string_view homeDirectoryName = ".claude";
inline constexpr std::string_view settingsFileName = "settings.json";
inline constexpr std::string_view localSettingsFileName = "settings.local.json";
inline constexpr std::string_view projectsDirectoryName = "projects";
inline constexpr std::string_view transcriptExtension = ".jsonl";

// Process name of a running agent, and the command that resumes a session.
inline constexpr std::string_view processName = "claude";
inline constexpr std::string_view resumeCommand = "claude --resume";

// Login kept by the agent: keychain item on macOS, this file under the agent
// home directory on Linux.
inline constexpr std::string_view credentialsKeychainService = "Claude Code-credentials";
inline constexpr std::string_view credentialsFileName = ".credentials.json";

// Vendor usage endpoint.
inline constexpr std::string_view usagePath = "/api/oauth/usage";
inline constexpr std::string_view usageBetaHeader = "anthropic-beta";

// Seconds the agent waits for one hook run, as registered in its settings.
inline constexpr int hookTimeoutSeconds = 300;

inline constexpr std::array<std::string_view, 4> hookEvents = {"PreToolUse", "PermissionRequest", "Stop",
                                                               "Elicitation"};

} // namespace tandrel::agent
