#pragma once

#include <optional>
#include <string>

namespace quillnest {

// The zsh script that continues a session in a terminal: it changes to the
// session's directory and runs "claude --resume" with the session id. Every
// text from outside (directory, session id) is single-quoted, so the script
// runs nothing but that.
struct ResumeScript {
    std::string fileName;
    std::string text;

    // name is the display name (absent gives "session").
    static ResumeScript make(const std::string& sessionId, const std::optional<std::string>& workingDirectory,
                             const std::optional<std::string>& name);

    // The name with every character that is neither a letter nor a digit
    // replaced by "-".
    static std::string sanitizedName(const std::string& name);
};

} // namespace quillnest
