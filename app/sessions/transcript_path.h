#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillnest {

// The folder name the agent gives a project under ~/.claude/projects: the
// working directory with every character that is no letter or decimal digit
// replaced by one dash ("/home/x/my.app" gives "-home-x-my-app"). Each
// character counts once, whatever its length in UTF-8; an invalid byte
// counts as one character.
std::string projectFolderName(std::string_view workingDirectory);

// Where the agent keeps the transcript of a session in a working directory.
std::filesystem::path agentTranscriptPath(const std::filesystem::path& home, std::string_view workingDirectory,
                                          std::string_view sessionId);

} // namespace quillnest
