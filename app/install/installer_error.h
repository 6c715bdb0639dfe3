#pragma once

#include <stdexcept>
#include <string>

namespace quillnest {

// The installer's own failure: the application ships no copy of the hook
// command. what() is the German text shown to the user.
class InstallerError : public std::runtime_error {
public:
    enum class Code { binaryNotFound };

    explicit InstallerError(Code code);

    Code code() const { return m_code; }

private:
    Code m_code;
};

// The agent's settings file exists but cannot be used as a JSON object with
// hook entries of the expected shape. Registration then leaves the file as it
// is rather than replace what the user wrote.
class SettingsFileError : public std::runtime_error {
public:
    explicit SettingsFileError(const std::string& what)
        : std::runtime_error(what) {}
};

} // namespace quillnest
